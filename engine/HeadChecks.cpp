#include "engine/HeadChecks.h"

#include <cstdint>

#include "engine/Utf8Text.h"
#include "platform/EucJp.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codesearch {
namespace {

#if defined(__SSE2__)
// Bits 0 to count - 1.
inline std::uint64_t Below(int count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}
#endif

}  // namespace

bool IsUtf8Head(const unsigned char* b, int n) {
#if defined(__SSE2__)
  // Each byte is looked at with the three before it and the one after it:
  // a byte is a continuation (0x80-0xBF) exactly when a lead asks for it (the
  // byte before is a lead, 0xC0 and above; or the one two before starts a
  // sequence of three or four, 0xE0 and above; or the one three before one
  // of four, 0xF0 and above); C0, C1 and F5-FF start nothing; and four leads
  // narrow their second byte: after E0 comes A0-BF, after ED 80-9F, after F0
  // 90-BF, after F4 80-8F. What is asked at or beyond n is not checked: the
  // last character may be cut off there.
  const __m128i zero = _mm_setzero_si128();
  auto atLeast = [](__m128i x, unsigned char t) {
    return _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(static_cast<char>(t))), x);
  };
  auto equal = [](__m128i x, unsigned char c) {
    return _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(c)));
  };
  // The first bytes with three zero bytes before them, so that the look back
  // never leaves the buffer.
  unsigned char first[3 + 16 + 1] = {};
  for (int base = 0; base < n; base += 16) {
    const unsigned char* p = b + base;
    if (base == 0) {
      for (int k = 0; k < 17; ++k) first[3 + k] = b[k];
      p = first + 3;
    }
    auto at = [p](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + offset)); };
    const __m128i v = at(0), back3 = at(-3);
    // All ASCII, and nothing asked by the three bytes before: nothing to check.
    if (!_mm_movemask_epi8(_mm_or_si128(v, back3))) continue;
    const __m128i back1 = at(-1), back2 = at(-2), next = at(1);
    const __m128i continuation = _mm_and_si128(atLeast(v, 0x80), _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(0xBF))), v));
    const __m128i asked = _mm_or_si128(_mm_or_si128(atLeast(back1, 0xC0), atLeast(back2, 0xE0)), atLeast(back3, 0xF0));
    __m128i errors = _mm_xor_si128(continuation, asked);
    errors = _mm_or_si128(errors, _mm_or_si128(equal(v, 0xC0), equal(v, 0xC1)));
    errors = _mm_or_si128(errors, atLeast(v, 0xF5));
    const __m128i nextBelowA0 = _mm_cmpeq_epi8(atLeast(next, 0xA0), zero);
    const __m128i nextBelow90 = _mm_cmpeq_epi8(atLeast(next, 0x90), zero);
    __m128i narrowed = _mm_and_si128(equal(v, 0xE0), nextBelowA0);
    narrowed = _mm_or_si128(narrowed, _mm_andnot_si128(nextBelowA0, equal(v, 0xED)));
    narrowed = _mm_or_si128(narrowed, _mm_and_si128(equal(v, 0xF0), nextBelow90));
    narrowed = _mm_or_si128(narrowed, _mm_andnot_si128(nextBelow90, equal(v, 0xF4)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(errors));
    unsigned narrowMask = static_cast<unsigned>(_mm_movemask_epi8(narrowed));
    // Nothing at or beyond n is checked; a lead at n - 1 has no second byte
    // to narrow.
    if (n - base < 16) mask &= (1u << (n - base)) - 1;
    if (n - base <= 16) narrowMask &= (1u << (n - base - 1)) - 1;
    mask |= narrowMask;
    if (mask) return false;
  }
  return true;
#else
  return Utf8Text(b, n).Covers(0, n);
#endif
}

bool IsEucJpHead(const unsigned char* b, int n) {
#if defined(__SSE2__)
  // Text whose bytes of 0x80 and above are all 0xA1-0xFE is EUC-JP when each
  // stretch of them has an even length (pairs), the last one allowed to end
  // in a pair cut off by the end. Anything else (0x8E, 0x8F, bytes no EUC-JP
  // text has) is left to the character by character check.
  constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;
  std::uint64_t carryOdd = 0;  // the stretch running out of the last block has an odd length
  int high = 0;                // bytes 0xE0-0xFE
  const __m128i a1 = _mm_set1_epi8(static_cast<char>(0xA1));
  const __m128i span = _mm_set1_epi8(static_cast<char>(0xFE - 0xA1));
  const __m128i e0 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i zero = _mm_setzero_si128();
  for (int base = 0; base < n; base += 64) {
    std::uint64_t pair = 0, other = 0, upper = 0;
    for (int k = 0; k < 64; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + base + k));
      const __m128i d = _mm_sub_epi8(v, a1);
      const __m128i inPair = _mm_cmpeq_epi8(_mm_min_epu8(d, span), d);  // 0xA1-0xFE
      // Zero bytes, and bytes of 0x80 and above that are not 0xA1-0xFE.
      const __m128i bad = _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_andnot_si128(inPair, v));
      pair |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(inPair))) << k;
      other |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bad))) << k;
      const __m128i ge = _mm_and_si128(inPair, _mm_cmpeq_epi8(_mm_max_epu8(v, e0), v));
      upper |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(ge))) << k;
    }
    const std::uint64_t valid = Below(n - base);
    if (other & valid) {
      // A zero byte, found again there; or 0x8E, 0x8F or a byte no EUC-JP text has.
      return eucjp::IsText(b, n);
    }
    if (!pair && !carryOdd) continue;
    high += __builtin_popcountll(upper & valid);
    // The ends of the stretches of odd length: a stretch that starts at an
    // even bit and ends at an odd one, or the other way round. Adding a
    // stretch's first bit to the mask carries to the bit after its end.
    const std::uint64_t starts = pair & ~(pair << 1);
    const std::uint64_t evenStartMask = kEvenBits ^ carryOdd;
    const std::uint64_t evenCarries = pair + (starts & evenStartMask);
    std::uint64_t oddCarries;
    const bool outOdd = __builtin_add_overflow(pair, starts & ~evenStartMask, &oddCarries);
    oddCarries |= carryOdd;
    carryOdd = outOdd ? 1 : 0;
    const std::uint64_t oddEnds = (evenCarries & ~pair & ~kEvenBits) | (oddCarries & ~pair & kEvenBits);
    if (oddEnds & valid) return false;
  }
  if (high > 0 && b[n - 1] >= 0xE0 && b[n - 1] != 0xFF) {
    // A pair cut off by the end: its first byte does not count.
    int k = n - 1;
    while (k >= 0 && b[k] >= 0xA1 && b[k] != 0xFF) --k;
    if ((n - 1 - k) % 2 == 1) --high;
  }
  return high > 0;
#else
  return eucjp::IsText(b, n);
#endif
}

}  // namespace codesearch
