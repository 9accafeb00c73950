#pragma once
// Whole-head checks that decide which searches a head of text gets: whether
// it is UTF-8 text or EUC-JP text from end to end. `b` holds n bytes followed
// by at least kSearchPadding zero bytes (CodeSearch.h). Both look at 64 bytes
// at a time, so a head costs a few microseconds even when it is Japanese text
// from its first byte to its last.

namespace codesearch {

// Whether the n bytes are well-formed UTF-8 (Unicode Table 3-7), the last
// character allowed to be cut off by the end. Then every stretch of bytes of
// 0x80 and above is well-formed, so no run in them is Shift_JIS text
// (Utf8Text.h).
bool IsUtf8Head(const unsigned char* b, int n);

// The same answer as eucjp::IsText(b, n).
bool IsEucJpHead(const unsigned char* b, int n);

}  // namespace codesearch
