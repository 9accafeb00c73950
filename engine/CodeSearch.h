#pragma once
// The searches behind the detection. Each returns the first offset below
// n at which its test holds, or -1. `b` holds n bytes followed by at least
// kSearchPadding zero bytes: bytes at or beyond n count as zero.

namespace codesearch {

constexpr int kSearchPadding = 128;

// Four double-byte characters in a row: b[i], b[i+2], b[i+4], b[i+6] lead bytes
// and b[i+1], b[i+3], b[i+5], b[i+7] trail bytes of code page 932.
int FindShiftJisRun(const unsigned char* b, int n);

// The first such run that is not UTF-8 text (Utf8Text.h), whose four
// characters are assigned and which reads as Japanese text (JapaneseText.h).
int FindShiftJisText(const unsigned char* b, int n);

// For bytes that are EUC-JP text (IsEucJpHead): four assigned multibyte EUC-JP
// characters in a row, counted from the first byte on, that are not UTF-8
// text and read as Japanese text. A stray byte or an unassigned code ends a
// run and nothing more. Returns the offset of the first of the four.
int FindEucJpText(const unsigned char* b, int n);

// Whether any of the n bytes is 0x80 or above: without one, neither Shift_JIS
// nor EUC-JP text can be there.
bool HasHighByte(const unsigned char* b, int n);

// The escape ESC $ B that starts JIS X 0208 text.
int FindJisEscape(const unsigned char* b, int n);

// UTF-16LE text: b[i], b[i+1], b[i+2] non-zero, b[i] != b[i+1], and the text
// from b[i] converts to more than 6 bytes of code page 932 given room for 8,
// none of the converted units a private-use unit, and it reads as Japanese
// text (JapaneseText.h).
int FindUnicodeText(const unsigned char* b, int n);

}  // namespace codesearch
