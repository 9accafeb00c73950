#pragma once

// The signatures of data files that system tools write (keyrings, databases,
// locales, spell files, TeX fonts, colour profiles, compiled zsh functions,
// file's compiled magic, the MIME cache), and the byte readers that they and
// the signatures in BinaryFormat.cpp share. Each signature is made safe against
// text as the top of BinaryFormat.cpp explains.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace binaryformat::detail {

using Bytes = const unsigned char*;

// The n-byte string literal s (zero bytes included) at h[at].
template <std::size_t N>
bool At(Bytes h, int n, int at, const char (&s)[N]) {
  constexpr int len = static_cast<int>(N) - 1;
  return at >= 0 && at <= n - len && std::memcmp(h + at, s, len) == 0;
}

// h[from] to h[to - 1] are all zero bytes.
inline bool Zero(Bytes h, int n, int from, int to) {
  if (from < 0 || to > n) return false;
  for (int k = from; k < to; ++k)
    if (h[k] != 0) return false;
  return true;
}

inline unsigned Le16(Bytes p) { return p[0] | p[1] << 8; }
inline unsigned Be16(Bytes p) { return p[0] << 8 | p[1]; }
inline std::uint32_t Le32(Bytes p) {
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}
inline std::uint32_t Be32(Bytes p) {
  return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// A byte no 8-bit text holds (see the top of BinaryFormat.cpp).
inline bool NonTextByte(unsigned char c) {
  return c <= 0x06 || (c >= 0x10 && c <= 0x19) || (c >= 0x1C && c <= 0x1F);
}

// A UTF-16 code unit no text holds: a C0 control other than tab to CR.
inline bool ControlUnit(unsigned u) { return u < 0x20 && (u < 0x09 || u > 0x0D); }

inline bool AnyNonTextByte(Bytes h, int from, int to) {
  for (int k = from; k < to; ++k)
    if (NonTextByte(h[k])) return true;
  return false;
}

// A control code unit among the little-endian units at even places from to to.
inline bool AnyControlUnit(Bytes h, int from, int to) {
  for (int k = from; k + 1 < to; k += 2)
    if (ControlUnit(Le16(h + k))) return true;
  return false;
}

// The name of the tool data format the head identifies, nullptr for none; as
// binaryformat::IdentifyBinaryFormat, for the formats of this file.
const char* IdentifyDataFormat(Bytes h, int n);

}  // namespace binaryformat::detail
