#pragma once
// Whether a run of bytes that looks like Shift_JIS or EUC-JP text is in fact
// UTF-8 text. UTF-8 is the text encoding here, and its kana and kanji
// (E3 81 82 ...) fit the Shift_JIS byte classes by accident.
//
// A stretch is a maximal run of bytes of 0x80 and above. A run of bytes is
// taken for UTF-8 text when every stretch that meets it is well-formed UTF-8
// from its first byte to its last, where the last character of a stretch that
// ends the buffer may be cut off (the head of a file stops after a fixed
// number of bytes). The whole stretch counts, not only the bytes of the run:
// real Shift_JIS and EUC-JP text begins its stretches with bytes that UTF-8
// uses only as continuations (0x81-0x9F, 0xA1-0xBF) or with lead bytes whose
// followers do not fit, so their stretches are practically never well-formed
// UTF-8 from end to end, while in a UTF-8 file every stretch is. A file
// holding both keeps the finding in its Shift_JIS part.

namespace codesearch {

class Utf8Text {
 public:
  // `b` holds n bytes; nothing at or beyond n is read.
  Utf8Text(const unsigned char* b, int n) : m_b(b), m_n(n) {}

  // Whether every stretch that meets [start, end) is well-formed UTF-8 (the
  // runs asked about always hold bytes of 0x80 and above). Calls must come
  // with `start` not decreasing: stretches already found well-formed are not
  // looked at again, so a search that asks about every position of a buffer
  // stays linear.
  bool Covers(int start, int end);
  // After Covers answered true: every run from that `start` on that ends by
  // this position is covered too.
  int CoveredEnd() const { return m_knownEnd; }

 private:
  // The end of the stretch that begins at `a`, or -1 when it is not
  // well-formed UTF-8.
  int WellFormedStretchEnd(int a) const;

  const unsigned char* m_b;
  int m_n;
  // Every stretch that meets [m_known, m_knownEnd) is well-formed.
  int m_known = 0;
  int m_knownEnd = 0;
};

}  // namespace codesearch
