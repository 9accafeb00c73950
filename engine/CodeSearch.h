#pragma once
// The three searches behind the detection. Each returns the first offset below
// n at which its test holds, or -1. `b` holds n bytes followed by at least
// kSearchPadding zero bytes: bytes at or beyond n count as zero.

namespace codesearch {

constexpr int kSearchPadding = 128;

// Four double-byte characters in a row: b[i], b[i+2], b[i+4], b[i+6] lead bytes
// and b[i+1], b[i+3], b[i+5], b[i+7] trail bytes of code page 932.
int FindShiftJisRun(const unsigned char* b, int n);

// The escape ESC $ B that starts JIS X 0208 text.
int FindJisEscape(const unsigned char* b, int n);

// UTF-16LE text: b[i], b[i+1], b[i+2] non-zero, b[i] != b[i+1], and the text
// from b[i] converts to more than 6 bytes of code page 932 given room for 8.
int FindUnicodeText(const unsigned char* b, int n);

}  // namespace codesearch
