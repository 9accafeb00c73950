#pragma once
// The detection written the plain way: a walk over every position for each
// test, each reporting at most once. The engine searches faster; the tests
// and the fuzzer check that it finds exactly what these walks find. Whether
// a run is Japanese text is asked of the same functions the engine asks
// (JapaneseText.h, tested on their own): the walks check the searches.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/JapaneseText.h"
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

// Text with a few breaks (stray bytes in a row): one for every 16 multibyte
// characters, none beyond one more than the 16 characters before it allow.
// `length(i)` gives the character at i: its length, 0 for a stray byte, -1
// when the end cuts it off.
template <typename Length>
bool MostlyText(const unsigned char* b, int n, Length length) {
  int characters = 0;
  std::vector<int> breakAt;  // characters before each break
  int lastStray = -2;
  for (int i = 0; i < n;) {
    if (b[i] < 0x80) {
      ++i;
      continue;
    }
    const int len = length(i);
    if (len < 0) break;
    if (len == 0) {
      if (lastStray != i - 1) breakAt.push_back(characters);
      lastStray = i;
      ++i;
      continue;
    }
    ++characters;
    i += len;
  }
  for (std::size_t k = 0; k < breakAt.size(); ++k)
    if (static_cast<int>(k) + 1 > 1 + breakAt[k] / 16) return false;
  return characters > 0 && static_cast<int>(breakAt.size()) * 16 <= characters;
}

}  // namespace reference

inline std::vector<ReferenceFinding> ReferenceWalk(const unsigned char* data, std::size_t size) {
  using namespace reference;
  const int n = static_cast<int>(std::min<std::size_t>(size, 20000));
  std::vector<unsigned char> b(data, data + n);
  b.resize(n + 32, 0);  // bytes at or beyond n count as zero
  const bool wide = std::memchr(b.data(), 0, n) != nullptr;
  std::vector<ReferenceFinding> out;
  auto add = [&](ReferenceFinding f) {
    // In the order of their offsets.
    out.insert(std::find_if(out.begin(), out.end(), [&](auto& o) { return o.offset > f.offset; }), f);
  };

  auto utf16 = [&] {
    for (int i = 0; i < n; ++i) {
      const unsigned char* p = b.data() + i;
      if (!(p[0] && p[1] && p[2] && p[0] != p[1] && cp932::Utf16ProbeLength(p, 8) > 6)) continue;
      // The units the probe converted: none a private-use unit.
      bool privateUse = false;
      for (int k = i, room = 8; k + 1 < n; k += 2) {
        const unsigned u = b[k] | b[k + 1] << 8;
        const int size = cp932::FromUtf16Unit(static_cast<char16_t>(u)) < 0x100 ? 1 : 2;
        if (u == 0 || size > room) break;
        room -= size;
        privateUse = privateUse || japanesetext::IsPrivateUse(u);
      }
      if (!privateUse && japanesetext::Utf16ReadsJapanese(b.data(), n, i)) {
        add({10, i});
        break;
      }
    }
  };
  if (wide) {
    utf16();
    return out;
  }

  // EUC-JP: a head of EUC-JP text; its characters walked from the first byte,
  // a stray byte or an unassigned code ending a run.
  bool found = false;
  if (MostlyText(b.data(), n, [&](int i) { return EucLength(b.data(), n, i); })) {
    std::vector<int> run;  // starts of the assigned multibyte characters in a row
    for (int i = 0; i < n && !found;) {
      const int len = EucLength(b.data(), n, i);
      int length;
      bool assigned;
      japanesetext::EucJpCharacter(b.data(), n, i, &length, &assigned);
      if (len <= 1 || !assigned) {
        run.clear();
        i += len > 1 ? len : 1;
        continue;
      }
      run.push_back(i);
      i += len;
      if (run.size() >= 4) {
        const int first = run[run.size() - 4];
        if (!InUtf8Text(b.data(), n, first, i) && japanesetext::EucJpReadsJapanese(b.data(), n, first)) {
          add({30, first});
          found = true;
        }
      }
    }
  }
  // Shift_JIS, unless the head is UTF-8 text with at most a few stray bytes.
  const auto utf8Length = [&](int i) -> int {
    char32_t cp;
    const std::string_view s(reinterpret_cast<const char*>(b.data()), static_cast<std::size_t>(n));
    const int len = static_cast<int>(utf8::Decode(s, static_cast<std::size_t>(i), cp));
    return len == 0 && n - i < 4 ? -1 : len;
  };
  if (!found && !WellFormed(b.data(), 0, n, true) && !MostlyText(b.data(), n, utf8Length)) {
    for (int i = 0; i < n; ++i) {
      const unsigned char* p = b.data() + i;
      bool run = true;
      for (int k = 0; k < 8; k += 2) run = run && cp932::IsLeadByte(p[k]) && cp932::IsTrailByte(p[k + 1]);
      if (run && !InUtf8Text(b.data(), n, i, i + 8) && japanesetext::ShiftJisRunAssigned(b.data(), i) &&
          japanesetext::ShiftJisReadsJapanese(b.data(), n, i)) {
        add({0, i});
        break;
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    if (b[i] == 0x1B && b[i + 1] == '$' && b[i + 2] == 'B') {
      add({20, i});
      break;
    }
  }
  // A short file without findings and without a zero byte may be one line of
  // UTF-16 text.
  if (out.empty() && n <= 1024 && n % 2 == 0 && std::any_of(b.begin(), b.begin() + n, [](unsigned char c) { return c >= 0x80; }))
    utf16();
  return out;
}
