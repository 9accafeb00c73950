#include "platform/Utf8.h"

#include <cstddef>

namespace utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Calls f(codePoint) for each character of `s`, with U+FFFD for each byte
// that does not belong to a well-formed sequence.
template <typename F>
void ForEachChar(std::string_view s, F f) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    const std::size_t len = Decode(s, i, cp);
    if (len == 0) {
      f(kReplacement);
      ++i;
    } else {
      f(cp);
      i += len;
    }
  }
}

}  // namespace

std::size_t Decode(std::string_view s, std::size_t i, char32_t& cp) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned b0 = at(i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong below U+0800
    if (b0 == 0xED) hi = 0x9F;  // surrogates U+D800-U+DFFF
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong below U+10000
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;  // continuation byte, overlong C0/C1, or F5-FF
  }
  if (s.size() - i < len) return 0;
  const unsigned b1 = at(i + 1);
  if (b1 < lo || b1 > hi) return 0;
  char32_t c = b0 & (0x7F >> len);
  c = c << 6 | (b1 & 0x3F);
  for (std::size_t k = 2; k < len; ++k) {
    const unsigned b = at(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    c = c << 6 | (b & 0x3F);
  }
  cp = c;
  return len;
}

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValid(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    const std::size_t len = Decode(s, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string Sanitize(std::string_view s) {
  if (IsValid(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  ForEachChar(s, [&](char32_t cp) { Append(out, cp); });
  return out;
}

std::string Visible(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  ForEachChar(s, [&](char32_t cp) {
    // Caret notation, as `cat -v` writes it: plain ASCII that every font
    // draws (the Unicode control pictures are missing from common fonts).
    if (cp < 0x20) {
      out.push_back('^');
      out.push_back(static_cast<char>('@' + cp));
    } else if (cp == 0x7F) {
      out += "^?";
    } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      Append(out, kReplacement);  // C1 controls and line/paragraph separators
    } else {
      Append(out, cp);
    }
  });
  return out;
}

}  // namespace utf8
