#include "engine/HeadChecks.h"


#include <string_view>

#include "engine/Utf8Text.h"
#include "platform/EucJp.h"
#include "platform/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codesearch {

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

// Stray bytes in a head of text spoil only the characters they touch: a head
// stays EUC-JP or UTF-8 text with one break (a byte, or bytes in a row, that
// starts no character) for every 16 multibyte characters. The walk gives up
// early, at a break beyond one and one more for every 16 characters before it:
// text of another encoding read so breaks within its first few characters.
namespace {

// Walks the n bytes; `length(i)` gives the length of the multibyte character
// at i, 0 when the byte there starts none, -1 when the end cuts it off.
template <typename Length>
bool MostlyText(const unsigned char* b, int n, Length length) {
  int characters = 0, breaks = 0;
  bool inBreak = false;
  for (int i = 0; i < n;) {
    if (b[i] < 0x80) {
      if (b[i] == 0) return false;
      inBreak = false;
      ++i;
      continue;
    }
    const int len = length(i);
    if (len < 0) break;
    if (len == 0) {
      if (!inBreak && ++breaks > 1 + characters / 16) return false;
      inBreak = true;
      ++i;
      continue;
    }
    inBreak = false;
    ++characters;
    i += len;
  }
  // And in the whole head, 16 characters for every break: a short line of
  // Shift_JIS may read as a UTF-8 character or two after a break at its start.
  return characters > 0 && breaks * 16 <= characters;
}

}  // namespace

bool IsEucJpHead(const unsigned char* b, int n) {
  return MostlyText(b, n, [&](int i) { return eucjp::CharLength(b + i, static_cast<std::size_t>(n - i)); });
}

bool IsMostlyUtf8Head(const unsigned char* b, int n) {
  const std::string_view text(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
  return MostlyText(b, n, [&](int i) {
    char32_t cp;
    const int len = static_cast<int>(utf8::Decode(text, static_cast<std::size_t>(i), cp));
    // The last character may be cut off by the end of the head.
    return len == 0 && n - i < 4 ? -1 : len;
  });
}

}  // namespace codesearch
