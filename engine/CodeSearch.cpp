#include "engine/CodeSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/JapaneseText.h"
#include "engine/Utf8Text.h"
#include "platform/Cp932.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codesearch {
namespace {

constexpr int kProbeRoom = 8;    // bytes of code page 932 the probe may write
constexpr int kProbeNeeded = 7;  // more than 6 of them must come
// Run starts weighed one by one before the window sums are made for a head.
constexpr int kDirectWindows = 32;

#if !defined(__SSE2__)
bool IsShiftJisRunAt(const unsigned char* p) {
  for (int k = 0; k < 8; k += 2)
    if (!cp932::IsLeadByte(p[k]) || !cp932::IsTrailByte(p[k + 1])) return false;
  return true;
}
#else
// Bytes x with lo <= x <= hi, as a mask of 0xFF bytes.
inline __m128i InRange(__m128i x, unsigned char lo, unsigned char hi) {
  const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(lo)));
  const __m128i span = _mm_set1_epi8(static_cast<char>(hi - lo));
  return _mm_cmpeq_epi8(_mm_min_epu8(d, span), d);
}

// Bit k of `lead` / `trail` tells whether p[k] is a lead / trail byte, k < 64.
inline void ClassifyBlock(const unsigned char* p, std::uint64_t& lead, std::uint64_t& trail) {
  lead = trail = 0;
  for (int k = 0; k < 64; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i l = _mm_or_si128(InRange(v, 0x81, 0x9F), InRange(v, 0xE0, 0xFC));
    const __m128i t = _mm_or_si128(InRange(v, 0x40, 0x7E), InRange(v, 0x80, 0xFC));
    lead |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(l))) << k;
    trail |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(t))) << k;
  }
}

// Bits of `word` shifted down by s, filled from above with the next word's.
inline std::uint64_t Down(std::uint64_t word, std::uint64_t next, int s) {
  return (word >> s) | (next << (64 - s));
}
#endif

// Calls accept(i) for every position i below n where a run starts, in
// order, until it returns true; returns that i, or -1. accept may return a
// position `skipTo` (through the second argument) below which no run is
// offered again.
template <typename Accept>
int SearchRuns(const unsigned char* b, int n, Accept accept) {
  int skipTo = 0;
#if defined(__SSE2__)
  // Classifies 64 bytes at a time into lead and trail bit masks; a run starts
  // where lead, trail, lead, ... line up over eight consecutive bits. The
  // zero padding reads as neither, so no run reaches beyond n.
  std::uint64_t lead, trail, nextLead, nextTrail;
  ClassifyBlock(b, lead, trail);
  for (int base = 0; base < n; base += 64) {
    ClassifyBlock(b + base + 64, nextLead, nextTrail);
    std::uint64_t runs = lead & Down(trail, nextTrail, 1);
    if (runs) {
      runs &= Down(lead, nextLead, 2) & Down(trail, nextTrail, 3) & Down(lead, nextLead, 4) &
              Down(trail, nextTrail, 5) & Down(lead, nextLead, 6) & Down(trail, nextTrail, 7);
      while (runs) {
        if (skipTo > base) {
          if (skipTo >= base + 64) break;
          runs &= ~std::uint64_t{0} << (skipTo - base);
          if (!runs) break;
        }
        const int i = base + __builtin_ctzll(runs);
        if (i >= n) return -1;
        if (accept(i, skipTo)) return i;
        runs &= runs - 1;
      }
    }
    lead = nextLead;
    trail = nextTrail;
  }
  return -1;
#else
  for (int i = 0; i < n; ++i)
    if (i >= skipTo && IsShiftJisRunAt(b + i) && accept(i, skipTo)) return i;
  return -1;
#endif
}

// The windows of UTF-16LE text, as japanesetext::Utf16ReadsJapanese reads
// them, by sums made once for each parity on first use: a binary file may
// hold thousands of positions that pass the probe, each a window to weigh.
class Utf16Windows {
 public:
  Utf16Windows(const unsigned char* b, int n) : m_b(b), m_n(n) {}

  bool ReadsJapanese(int i) {
    Parity& p = m_parity[i & 1];
    if (!p.made) Make(p, i & 1);
    const int u = i >> 1;  // the unit's index among its parity's units
    const int counted = p.countBefore[u];
    int end = p.zeroAt[u];
    if (counted + m_window < static_cast<int>(p.countedAt.size()))
      end = std::min(end, p.countedAt[counted + m_window]);
    return p.sumBefore[end] - p.sumBefore[u] >= m_threshold;
  }

 private:
  struct Parity {
    bool made = false;
    std::vector<int> sumBefore;    // weights of the units before each
    std::vector<int> countBefore;  // units with a weight before each
    std::vector<int> zeroAt;       // the first zero unit at or after each
    std::vector<int> countedAt;    // index of each unit with a weight
  };

  void Make(Parity& p, int parity) {
    const int units = (m_n - parity) / 2;
    p.sumBefore.assign(units + 1, 0);
    p.countBefore.assign(units + 1, 0);
    p.zeroAt.assign(units + 1, units);
    for (int u = 0; u < units; ++u) {
      const unsigned unit = m_b[parity + 2 * u] | m_b[parity + 2 * u + 1] << 8;
      const int weight = unit ? japanesetext::Utf16Weight(unit) : japanesetext::kNoCharacter;
      const bool counts = weight != japanesetext::kNoCharacter;
      if (counts) p.countedAt.push_back(u);
      p.sumBefore[u + 1] = p.sumBefore[u] + (counts ? weight : 0);
      p.countBefore[u + 1] = p.countBefore[u] + (counts ? 1 : 0);
    }
    for (int u = units - 1; u >= 0; --u) {
      const unsigned unit = m_b[parity + 2 * u] | m_b[parity + 2 * u + 1] << 8;
      p.zeroAt[u] = unit == 0 ? u : p.zeroAt[u + 1];
    }
    p.made = true;
  }

  const unsigned char* m_b;
  int m_n;
  int m_window = japanesetext::WindowLength();
  int m_threshold = japanesetext::Threshold();
  Parity m_parity[2];
};

// The UTF-16LE text at b[i] that passed the probe is Japanese text: the
// units the probe converted are no private-use units (code page 932 maps
// them to its user-defined codes), and the text reads as Japanese.
bool JapaneseUnits(const unsigned char* b, int n, int i, Utf16Windows& windows, int& asked) {
  int bytes = 0;  // code page 932 bytes the probe's units take
  for (int k = i; k + 1 < n; k += 2) {
    const unsigned u = b[k] | b[k + 1] << 8;
    if (u == 0) break;
    const int size = cp932::FromUtf16Unit(static_cast<char16_t>(u)) < 0x100 ? 1 : 2;
    if (bytes + size > kProbeRoom) break;
    if (japanesetext::IsPrivateUse(u)) return false;
    bytes += size;
  }
  // Japanese text passes at its first positions: the sums pay only when many
  // positions have been weighed and turned down.
  return ++asked <= kDirectWindows ? japanesetext::Utf16ReadsJapanese(b, n, i) : windows.ReadsJapanese(i);
}

}  // namespace

int FindShiftJisRun(const unsigned char* b, int n) {
  return SearchRuns(b, n, [](int, int&) { return true; });
}

int FindShiftJisText(const unsigned char* b, int n) {
  Utf8Text utf8(b, n);
  return SearchRuns(b, n, [&](int i, int& skipTo) {
    if (!utf8.Covers(i, i + 8))
      return japanesetext::ShiftJisRunAssigned(b, i) && japanesetext::ShiftJisReadsJapanese(b, n, i);
    // In UTF-8 text nearly every position starts a run: the runs that end
    // inside stretches already found well-formed are passed over at once.
    skipTo = std::max(i + 1, utf8.CoveredEnd() - 7);
    return false;
  });
}

namespace {

// FindEucJpText for a head in which many run starts were turned down, from
// run start `from` on: one walk over the characters of 0x80 and above, with
// the sum of the weights before each, so that the window of every further
// run start costs one subtraction (in Chinese or Korean text nearly every
// character starts one).
int FindEucJpTextBySums(const unsigned char* b, int n, int from) {
  struct Character {
    int start;
    int end;
    int sumBefore;
    bool assigned;
  };
  thread_local std::vector<Character> characters;
  characters.clear();
  int sum = 0;
  for (int i = 0; i < n;) {
    int length;
    bool assigned;
    const int weight = japanesetext::EucJpCharacter(b, n, i, &length, &assigned);
    if (weight == japanesetext::kNoCharacter) {
      ++i;
      continue;
    }
    characters.push_back({i, i + length, sum, assigned});
    sum += weight;
    i += length;
  }
  const int count = static_cast<int>(characters.size());
  auto sumBefore = [&](int k) { return k < count ? characters[k].sumBefore : sum; };
  const int window = japanesetext::WindowLength(), threshold = japanesetext::Threshold();

  Utf8Text utf8(b, n);
  int inRow = 0;
  for (int k = 0; k < count; ++k) {
    const Character& c = characters[k];
    const bool follows = k > 0 && characters[k - 1].end == c.start;
    inRow = !c.assigned ? 0 : follows ? inRow + 1 : 1;
    if (inRow < 4 || characters[k - 3].start < from) continue;
    const int first = k - 3;
    if (!utf8.Covers(characters[first].start, c.end)) {
      const int last = std::min(first + window, count);
      if (sumBefore(last) - sumBefore(first) >= threshold) return characters[first].start;
    }
  }
  return -1;
}

}  // namespace

int FindEucJpText(const unsigned char* b, int n) {
  Utf8Text utf8(b, n);
  int starts[4];  // where the last four multibyte characters of a run begin
  int count = 0;  // assigned multibyte characters in a row so far
  int turnedDown = 0;
  for (int i = 0; i < n;) {
    int len;
    bool assigned;
    japanesetext::EucJpCharacter(b, n, i, &len, &assigned);
    if (!assigned) {
      // ASCII, a stray byte or an unassigned code: it ends the run and
      // spoils nothing else.
      count = 0;
      i += len;
      continue;
    }
    starts[count & 3] = i;
    ++count;
    i += len;
    if (count < 4) continue;
    const int first = starts[count & 3];
    if (utf8.Covers(first, i)) continue;
    // Japanese text passes at its first run; text that does not may offer a
    // run at every character.
    if (++turnedDown > kDirectWindows) return FindEucJpTextBySums(b, n, first);
    if (japanesetext::EucJpReadsJapanese(b, n, first)) return first;
  }
  return -1;
}

bool HasHighByte(const unsigned char* b, int n) {
  // 64 bytes at a time (the compiler turns the inner loop into vector code),
  // stopping at the first block that has one.
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    std::uint64_t any = 0;
    for (int k = 0; k < 64; k += 8) {
      std::uint64_t word;
      std::memcpy(&word, b + i + k, 8);
      any |= word;
    }
    if (any & 0x8080808080808080ull) return true;
  }
  for (; i < n; ++i)
    if (b[i] & 0x80) return true;
  return false;
}

int FindJisEscape(const unsigned char* b, int n) {
  // memchr is vectorised; ESC is rare in text, so the check after it seldom runs.
  const unsigned char* end = b + n;
  for (const unsigned char* p = b; p < end; ++p) {
    p = static_cast<const unsigned char*>(std::memchr(p, 0x1B, static_cast<std::size_t>(end - p)));
    if (!p) return -1;
    // The padding reads as zero, so an escape cut off at n never matches.
    if (p[1] == '$' && p[2] == 'B') return static_cast<int>(p - b);
  }
  return -1;
}

int FindUnicodeText(const unsigned char* b, int n) {
  // Seven bytes of output take at least four characters, so the units at i,
  // i + 2, i + 4 and i + 6 must all have a form. Positions of one parity share
  // their units: when the unit at i + 6 has none, no position from i to i + 6
  // of that parity can hold, and the search skips them all at once. Text that
  // is not Japanese and binary data are passed over a few lookups at a time.
  const std::uint64_t* forms = cp932::Utf16FormMap();
  Utf16Windows windows(b, n);
  int asked = 0;
  auto hasForm = [&](int at) {
    return cp932::HasForm(forms, static_cast<char16_t>(b[at] | b[at + 1] << 8));
  };
  auto search = [&](int i, int limit) {
    while (i < limit) {
      if (!hasForm(i + 6)) {
        i += 8;
      } else if (!hasForm(i + 4)) {
        i += 6;
      } else if (!hasForm(i + 2)) {
        i += 4;
      } else {
        if (b[i] && b[i + 1] && b[i + 2] && b[i] != b[i + 1] && hasForm(i) &&
            cp932::Utf16ProbeLength(b + i, kProbeRoom) >= kProbeNeeded && JapaneseUnits(b, n, i, windows, asked))
          return i;
        i += 2;
      }
    }
    return -1;
  };
  const int even = search(0, n);
  const int odd = search(1, even >= 0 ? even : n);
  return odd >= 0 ? odd : even;
}

}  // namespace codesearch
