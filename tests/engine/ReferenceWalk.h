#pragma once
// The detection written the plain way: one walk over every position, running
// the tests in order, each at most once. The engine searches faster; the
// tests and the fuzzer check that it finds exactly what this walk finds.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Utf8.h"

struct ReferenceFinding {
  int kind;
  int offset;
  friend bool operator==(const ReferenceFinding&, const ReferenceFinding&) = default;
};

namespace reference {

// Whether the bytes [a, z) are well-formed UTF-8, the last character allowed
// to be cut off when `cutAllowed`: some ending of it must make it whole.
inline bool WellFormed(const unsigned char* b, int a, int z, bool cutAllowed) {
  const std::string_view s(reinterpret_cast<const char*>(b + a), static_cast<std::size_t>(z - a));
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    const std::size_t len = utf8::Decode(s, i, cp);
    if (len) {
      i += len;
      continue;
    }
    if (!cutAllowed || s.size() - i > 3) return false;
    for (const char* ending : {"\x80\x80\x80", "\x90\x80\x80", "\xA0\x80\x80"}) {
      const std::string whole = std::string(s.substr(i)) + ending;
      if (utf8::Decode(whole, 0, cp) > s.size() - i) return true;
    }
    return false;
  }
  return true;
}

// Every maximal run of bytes >= 0x80 that meets [start, end) is well-formed.
inline bool InUtf8Text(const unsigned char* b, int n, int start, int end) {
  for (int p = start; p < std::min(end, n); ++p) {
    if (b[p] < 0x80) continue;
    int a = p, z = p;
    while (a > 0 && b[a - 1] >= 0x80) --a;
    while (z < n && b[z] >= 0x80) ++z;
    if (!WellFormed(b, a, z, z == n)) return false;
  }
  return true;
}

// The length of the EUC-JP character at i: 1 to 3; 0 when the bytes there are
// not one; -1 when the end of the bytes cuts it off.
inline int EucLength(const unsigned char* b, int n, int i) {
  auto pair = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
  if (b[i] < 0x80) return 1;
  std::vector<bool (*)(unsigned char)> rest;
  if (pair(b[i])) {
    rest = {[](unsigned char c) { return c >= 0xA1 && c <= 0xFE; }};
  } else if (b[i] == 0x8E) {
    rest = {[](unsigned char c) { return c >= 0xA1 && c <= 0xDF; }};
  } else if (b[i] == 0x8F) {
    rest = {[](unsigned char c) { return c >= 0xA1 && c <= 0xFE; },
            [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; }};
  } else {
    return 0;
  }
  for (std::size_t k = 0; k < rest.size(); ++k) {
    if (i + 1 + static_cast<int>(k) >= n) return -1;
    if (!rest[k](b[i + 1 + k])) return 0;
  }
  return 1 + static_cast<int>(rest.size());
}

}  // namespace reference

inline std::vector<ReferenceFinding> ReferenceWalk(const unsigned char* data, std::size_t size) {
  using namespace reference;
  const int n = static_cast<int>(std::min<std::size_t>(size, 20000));
  std::vector<unsigned char> b(data, data + n);
  b.resize(n + 32, 0);  // bytes at or beyond n count as zero
  const bool wide = std::memchr(b.data(), 0, n) != nullptr;

  // EUC-JP text from end to end, with a multibyte character, and where each
  // of its whole characters begins.
  bool euc = !wide;
  std::vector<int> charStart;
  for (int i = 0; euc && i < n;) {
    const int len = EucLength(b.data(), n, i);
    if (len == 0) euc = false;
    if (len <= 0) break;
    charStart.push_back(i);
    i += len;
  }
  // ... and a byte that Shift_JIS half-width katakana (0xA1-0xDF) does not
  // have, in a whole character.
  const int wholeEnd = charStart.empty() ? 0 : charStart.back() + EucLength(b.data(), n, charStart.back());
  euc = euc && std::any_of(b.begin(), b.begin() + wholeEnd, [](unsigned char c) {
          return c >= 0xE0 || c == 0x8E || c == 0x8F;
        });

  bool s = false, j = false, u = false;
  std::vector<ReferenceFinding> out;
  std::size_t nextChar = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char* p = b.data() + i;
    if (!wide && !s && !euc) {
      bool run = true;
      for (int k = 0; k < 8; k += 2) run = run && cp932::IsLeadByte(p[k]) && cp932::IsTrailByte(p[k + 1]);
      if (run && !InUtf8Text(b.data(), n, i, i + 8)) {
        s = true;
        out.push_back({0, i});
      }
    }
    if (!wide && !s && euc && nextChar < charStart.size() && charStart[nextChar] == i) {
      // Four whole multibyte characters from here on.
      int end = i, count = 0;
      for (std::size_t c = nextChar; c < charStart.size() && count < 4; ++c, ++count) {
        const int len = EucLength(b.data(), n, charStart[c]);
        if (len < 2) break;
        end = charStart[c] + len;
      }
      if (count == 4 && !InUtf8Text(b.data(), n, i, end)) {
        s = true;
        out.push_back({30, i});
      }
    }
    if (nextChar < charStart.size() && charStart[nextChar] == i) ++nextChar;
    if (!wide && !j && p[0] == 0x1B && p[1] == '$' && p[2] == 'B') {
      j = true;
      out.push_back({20, i});
    }
    if (wide && !u && p[0] && p[1] && p[2] && p[0] != p[1] && cp932::Utf16ProbeLength(p, 8) > 6) {
      u = true;
      out.push_back({10, i});
    }
  }
  return out;
}
