#pragma once
// Code page 932 <-> UTF-16 tables, generated at build time from glibc's iconv
// by tools/GenCp932Tables.cpp. Private to the platform library; use Cp932.h.

#include <cstdint>

namespace cp932::tables {

// Code page 932 form of each UTF-16 code unit: a value below 0x100 is a single
// byte (only U+0000 gives 0x00), otherwise lead byte << 8 | trail byte.
// 0 means no form; surrogate units (U+D800-U+DFFF) are always 0.
extern const std::uint16_t kFromUtf16[0x10000];

// UTF-16 unit for each single byte; kNoSingle when the byte has no meaning on
// its own (lead bytes and unassigned bytes).
inline constexpr std::uint16_t kNoSingle = 0xFFFF;
extern const std::uint16_t kSingleToUtf16[0x100];

// UTF-16 unit for each two-byte sequence, indexed DoubleIndex(lead, trail);
// 0 when the pair does not decode to exactly one character. Only lead bytes
// 0x81-0x9F, 0xE0-0xFC with trail bytes 0x40-0x7E, 0x80-0xFC can be non-zero.
inline constexpr int kDoubleFirstLead = 0x80;
extern const std::uint16_t kDoubleToUtf16[0x80 * 0x100];

constexpr unsigned DoubleIndex(unsigned char lead, unsigned char trail) {
  return (unsigned{lead} - kDoubleFirstLead) * 0x100u + trail;
}

}  // namespace cp932::tables
