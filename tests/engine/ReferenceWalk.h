#pragma once
// The detection written the plain way: one walk over every position, running
// the three tests in order, each at most once. The engine searches faster; the
// tests and the fuzzer check that it finds exactly what this walk finds.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Cp932.h"

struct ReferenceFinding {
  int kind;
  int offset;
  friend bool operator==(const ReferenceFinding&, const ReferenceFinding&) = default;
};

inline std::vector<ReferenceFinding> ReferenceWalk(const unsigned char* data, std::size_t size) {
  const int n = static_cast<int>(std::min<std::size_t>(size, 20000));
  std::vector<unsigned char> b(data, data + n);
  b.resize(n + 32, 0);  // bytes at or beyond n count as zero
  const bool wide = std::memchr(b.data(), 0, n) != nullptr;
  bool s = false, j = false, u = false;
  std::vector<ReferenceFinding> out;
  for (int i = 0; i < n; ++i) {
    const unsigned char* p = b.data() + i;
    if (!wide && !s) {
      bool run = true;
      for (int k = 0; k < 8; k += 2) run = run && cp932::IsLeadByte(p[k]) && cp932::IsTrailByte(p[k + 1]);
      if (run) {
        s = true;
        out.push_back({0, i});
      }
    }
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
