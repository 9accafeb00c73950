#include "platform/Cp932.h"

#include <array>

#include "Cp932Tables.h"
#include "platform/Utf8.h"

namespace cp932 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Bytes taken by a non-zero form from FromUtf16Unit.
int FormLength(std::uint16_t form) { return form < 0x100 ? 1 : 2; }

void AppendForm(std::string& out, std::uint16_t form) {
  if (form >= 0x100) out.push_back(static_cast<char>(form >> 8));
  out.push_back(static_cast<char>(form & 0xFF));
}

}  // namespace

std::uint16_t FromUtf16Unit(char16_t unit) { return tables::kFromUtf16[unit]; }

const std::uint64_t* Utf16FormMap() {
  static const auto map = [] {
    std::array<std::uint64_t, 0x10000 / 64> bits{};
    for (unsigned u = 1; u < 0x10000; ++u)
      if (tables::kFromUtf16[u] != 0) bits[u >> 6] |= std::uint64_t{1} << (u & 63);
    return bits;
  }();
  return map.data();
}

int Utf16ProbeLength(const unsigned char* bytes, int room) {
  int written = 0;
  // Once the room is full nothing more is converted, so the next unit is not
  // even read; this keeps reads within 2 * room + 2 bytes.
  for (const unsigned char* p = bytes; written < room; p += 2) {
    const char16_t unit = static_cast<char16_t>(p[0] | p[1] << 8);
    if (unit == 0) break;
    const std::uint16_t form = tables::kFromUtf16[unit];
    // A character without a form would be written as the 1-byte default
    // character, which fits here, so the conversion reaches it and fails.
    if (form == 0) return -1;
    const int len = FormLength(form);
    if (len > room - written) break;
    written += len;
  }
  return written;
}

std::string Utf16LeToCp932(const unsigned char* bytes, std::size_t nbytes,
                           std::size_t maxOut) {
  const std::size_t units = (nbytes + 1) / 2;
  // The high byte of a last, odd unit is missing and counts as zero.
  auto unitAt = [&](std::size_t i) {
    const unsigned lo = bytes[2 * i];
    const unsigned hi = 2 * i + 1 < nbytes ? bytes[2 * i + 1] : 0u;
    return static_cast<char16_t>(lo | hi << 8);
  };

  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = unitAt(i);
    if (unit == 0) break;
    std::uint16_t form = tables::kFromUtf16[unit];
    std::size_t consumed = 1;
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      consumed = 2;  // one character outside the BMP: one default character
    }
    if (form == 0) form = '?';
    if (out.size() + static_cast<std::size_t>(FormLength(form)) > maxOut) break;
    AppendForm(out, form);
    i += consumed - 1;
  }
  return out;
}

std::size_t WholeCharactersLength(std::string_view cp932Bytes) {
  const std::size_t n = cp932Bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (!IsLeadByte(static_cast<unsigned char>(cp932Bytes[i]))) {
      ++i;
    } else if (i + 1 < n) {
      i += 2;
    } else {
      return i;
    }
  }
  return n;
}

std::string LabelToUtf8(std::string_view label) {
  return ToUtf8(label.substr(0, WholeCharactersLength(label)));
}

std::string ToUtf8(std::string_view cp932Bytes) {
  std::string out;
  out.reserve(cp932Bytes.size() * 3 / 2);
  const std::size_t n = cp932Bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(cp932Bytes[i]);
    if (IsLeadByte(b)) {
      if (i + 1 == n) {  // cut off after its lead byte
        utf8::Append(out, kReplacement);
        break;
      }
      const auto t = static_cast<unsigned char>(cp932Bytes[i + 1]);
      const char16_t u = tables::kDoubleToUtf16[tables::DoubleIndex(b, t)];
      if (u != 0) {
        utf8::Append(out, u);
        i += 2;
      } else {
        utf8::Append(out, kReplacement);
        // The pair has no mapping. A second byte below 0x80 is most likely
        // ASCII text after a stray lead byte, so it is decoded again on its
        // own; a higher one is taken as the pair's trail byte.
        i += t < 0x80 ? 1 : 2;
      }
      continue;
    }
    const std::uint16_t u = tables::kSingleToUtf16[b];
    utf8::Append(out, u == tables::kNoSingle ? kReplacement : static_cast<char16_t>(u));
    ++i;
  }
  return out;
}

}  // namespace cp932
