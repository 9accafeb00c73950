#include "engine/Utf8Text.h"

#include <algorithm>

namespace codesearch {

bool Utf8Text::Covers(int start, int end) {
  end = std::min(end, m_n);
  int p;
  if (start >= m_known && start < m_knownEnd) {
    p = m_knownEnd;
  } else {
    // Back to the first byte of the stretch that holds `start`.
    p = start;
    while (p > 0 && m_b[p] >= 0x80 && m_b[p - 1] >= 0x80) --p;
    m_known = m_knownEnd = p;
  }
  while (p < end) {
    if (m_b[p] < 0x80) {
      ++p;
      continue;
    }
    const int z = WellFormedStretchEnd(p);
    if (z < 0) {
      m_knownEnd = p;
      return false;
    }
    p = m_knownEnd = z;
  }
  m_knownEnd = std::max(m_knownEnd, end);
  return true;
}

int Utf8Text::WellFormedStretchEnd(int a) const {
  int i = a;
  while (i < m_n && m_b[i] >= 0x80) {
    // The common case first: kana and kanji, three bytes E1-EC or EE-EF
    // followed by two continuation bytes, no range to check further.
    const unsigned char lead = m_b[i];
    if (i + 3 <= m_n && ((lead >= 0xE1 && lead <= 0xEC) || lead >= 0xEE) && lead <= 0xEF) {
      if ((m_b[i + 1] & 0xC0) != 0x80 || (m_b[i + 2] & 0xC0) != 0x80) return -1;
      i += 3;
      continue;
    }
    // Well-formed sequences, Unicode Table 3-7: no overlong forms, no
    // surrogates, nothing above U+10FFFF.
    const unsigned char b0 = m_b[i];
    int len;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      return -1;
    }
    for (int k = 1; k < len; ++k) {
      if (i + k >= m_n) return m_n;  // a character cut off by the end of the bytes
      const unsigned char c = m_b[i + k];
      if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return -1;
    }
    i += len;
  }
  return i;
}

}  // namespace codesearch
