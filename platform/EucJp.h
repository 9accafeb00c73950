#pragma once
// EUC-JP, the legacy Japanese encoding of Unix: character boundaries and the
// conversion to code page 932.
//
// A character is one of:
//   - a byte below 0x80 (ASCII);
//   - a JIS X 0208 pair, both bytes 0xA1-0xFE;
//   - a half-width katakana, 0x8E then 0xA1-0xDF;
//   - a JIS X 0212 character, 0x8F then two bytes 0xA1-0xFE.
// Every other byte of 0x80 or above (0x80-0x8D, 0x90-0xA0, 0xFF) or a lead
// byte without its right followers is not EUC-JP.

#include <cstddef>
#include <string>

namespace eucjp {

// The length of the character at p (1 to 3) when the `avail` bytes from p
// begin with a whole one; 0 when they begin with bytes that are not EUC-JP;
// -1 when they begin with a valid start of a multibyte character that
// `avail` cuts off. `avail` must be at least 1.
int CharLength(const unsigned char* p, std::size_t avail);

// True when the n bytes hold EUC-JP text with at least one multibyte
// character: every byte belongs to a character, the last may be cut off at
// the end (where a file's head was cut), and no byte is zero. The text must
// also hold a byte of 0xE0 or above, or a 0x8E or 0x8F: without one it could
// just as well be Shift_JIS half-width katakana (single bytes 0xA1-0xDF),
// which is left to the Shift_JIS test as before. Real EUC-JP text of any
// length has such bytes (kanji and kana with second bytes 0xE0-0xFE).
bool IsText(const unsigned char* bytes, std::size_t n);

// Converts EUC-JP bytes (at most n; stops at a zero byte) to code page 932,
// writing at most maxOut bytes: ASCII as it is, JIS X 0208 pairs by the
// arithmetic JIS to Shift_JIS mapping, half-width katakana as their single
// byte, and JIS X 0212 characters (which code page 932 lacks) as '?'. A byte
// that starts no character is copied as it is. A character cut off by the end
// of the bytes, or one that no longer fits, ends the conversion.
std::string ToCp932(const unsigned char* bytes, std::size_t n, std::size_t maxOut);

}  // namespace eucjp
