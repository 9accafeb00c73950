#pragma once
// Code page 932 (Microsoft's Shift_JIS) byte classes and conversions.
//
// File contents are examined as code page 932, the encoding Japanese Windows
// writes. The Unicode mapping tables are derived at build time from glibc's
// iconv "CP932" converter (tools/GenCp932Tables.cpp), so they agree with what
// the rest of the system's libraries do and nothing is typed in by hand.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp932 {

// 0x81-0x9F and 0xE0-0xFC start a double-byte character.
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// 0x40-0x7E and 0x80-0xFC may follow a lead byte.
constexpr bool IsTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The arithmetic JIS X 0208 to Shift_JIS mapping (JIS X 0208, Annex 1).
// Returns the Shift_JIS code, lead byte in the high 8 bits; 0 when either
// byte lies outside 0x21-0x7E.
constexpr std::uint16_t JisPairToSjis(unsigned char j1, unsigned char j2) {
  if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return 0;
  unsigned lead = ((j1 - 0x21u) >> 1) + 0x81u;
  if (lead > 0x9F) lead += 0x40;
  unsigned trail;
  if (j1 & 1)
    trail = j2 + 0x1Fu + (j2 >= 0x60 ? 1u : 0u);
  else
    trail = j2 + 0x7Eu;
  return static_cast<std::uint16_t>((lead << 8) | trail);
}

// The code page 932 form of one UTF-16 code unit: a single byte (value below
// 0x100, only U+0000 gives 0x00) or a double-byte code (lead byte in the high
// 8 bits). 0 when the unit has none; surrogates never have one. A table lookup.
std::uint16_t FromUtf16Unit(char16_t unit);

// Whether a UTF-16 unit other than U+0000 has a code page 932 form, as a bit
// map (bit u % 64 of word u / 64): 8 KB, so that a search testing every byte
// position of a buffer stays in the first-level cache.
const std::uint64_t* Utf16FormMap();
inline bool HasForm(const std::uint64_t* map, char16_t unit) {
  return (map[unit >> 6] >> (unit & 63)) & 1;
}

// Number of code page 932 bytes that the UTF-16LE text at `bytes` converts to
// when the conversion has room for `room` bytes, read up to its first zero
// unit. Returns -1 when a character that is converted has no code page 932
// form. Conversion stops when the next character no longer fits: characters
// beyond a full room are not converted, so they cannot fail the test. (A
// character without a form would take the 1-byte default character, so with
// at least one byte of room left it is converted and gives -1.) A surrogate,
// paired or not, has no form. Table lookups only; cheap enough for every byte
// offset of a buffer.
// `bytes` must be readable up to its first zero unit or 2 * room + 2 bytes.
int Utf16ProbeLength(const unsigned char* bytes, int room);

// Converts UTF-16LE text (at most `nbytes` bytes; a missing high byte of a
// last odd unit counts as zero) up to its first zero unit into code page 932,
// writing at most `maxOut` bytes. A character without a code page 932 form
// becomes '?', as the Windows conversion writes its default character; a
// valid surrogate pair gives one '?'. Stops before a character that no longer fits.
std::string Utf16LeToCp932(const unsigned char* bytes, std::size_t nbytes,
                           std::size_t maxOut);

// The length of `cp932Bytes` without a lead byte cut off at its very end (the
// first half of a character whose second byte is missing), reading the bytes
// from the start so that a trail byte is never taken for a lead byte.
std::size_t WholeCharactersLength(std::string_view cp932Bytes);

// Decodes a finding's label to UTF-8 like ToUtf8. The label's excerpt stops
// after a fixed number of bytes, which may cut its last character in two; that
// half is left out rather than shown as U+FFFD.
std::string LabelToUtf8(std::string_view label);

// Decodes code page 932 bytes to UTF-8 for display. A byte or pair without a
// mapping, and a lead byte cut off at the end, become U+FFFD. When a pair has
// no mapping and its second byte is below 0x80, only the lead byte is replaced
// and the second byte is decoded again on its own. The result is valid UTF-8.
std::string ToUtf8(std::string_view cp932Bytes);

}  // namespace cp932
