#pragma once
// Whole-head checks that decide which searches a head of text gets: whether
// it is UTF-8 text or EUC-JP text. `b` holds n bytes followed
// by at least kSearchPadding zero bytes (CodeSearch.h). IsUtf8Head looks at
// 16 bytes at a time, so a head of UTF-8 text costs a few microseconds; the
// others walk character by character and stop early on other text.

namespace codesearch {

// Whether the n bytes are well-formed UTF-8 (Unicode Table 3-7), the last
// character allowed to be cut off by the end. Then every stretch of bytes of
// 0x80 and above is well-formed, so no run in them is Shift_JIS text
// (Utf8Text.h).
bool IsUtf8Head(const unsigned char* b, int n);

// Whether the n bytes are UTF-8 text but for a few breaks (bytes in a row
// that start no character: at most one for every 16 multibyte characters),
// holding at least one multibyte character: a broken character spoils only
// itself. A zero byte makes it false.
bool IsMostlyUtf8Head(const unsigned char* b, int n);

// Whether the n bytes are EUC-JP text in the same sense, its last character
// allowed to be cut off by the end: every byte of 0x80 and above belongs to a
// character (eucjp::CharLength) but for a few stray bytes, and no byte is
// zero. Whether the text is Japanese is left to the search; this only tells
// which search a head gets.
bool IsEucJpHead(const unsigned char* b, int n);

}  // namespace codesearch
