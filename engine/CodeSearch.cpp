#include "engine/CodeSearch.h"

#include <cstdint>
#include <cstring>

#include "platform/Cp932.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codesearch {
namespace {

constexpr int kProbeRoom = 8;    // bytes of code page 932 the probe may write
constexpr int kProbeNeeded = 7;  // more than 6 of them must come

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

}  // namespace

int FindShiftJisRun(const unsigned char* b, int n) {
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
      if (runs) {
        const int i = base + __builtin_ctzll(runs);
        return i < n ? i : -1;
      }
    }
    lead = nextLead;
    trail = nextTrail;
  }
  return -1;
#else
  for (int i = 0; i < n; ++i)
    if (IsShiftJisRunAt(b + i)) return i;
  return -1;
#endif
}

int FindJisEscape(const unsigned char* b, int n) {
  const void* hit = memmem(b, static_cast<std::size_t>(n), "\x1b$B", 3);
  return hit ? static_cast<int>(static_cast<const unsigned char*>(hit) - b) : -1;
}

int FindUnicodeText(const unsigned char* b, int n) {
  for (int i = 0; i < n; ++i) {
    // Cheap tests first: most positions of binary or English UTF-16 fail here.
    if (!b[i] || !b[i + 1] || !b[i + 2] || b[i] == b[i + 1]) continue;
    if (cp932::Utf16ProbeLength(b + i, kProbeRoom) >= kProbeNeeded) return i;
  }
  return -1;
}

}  // namespace codesearch
