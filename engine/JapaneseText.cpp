#include "engine/JapaneseText.h"

#include <cstdint>
#include <string_view>

#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace japanesetext {
namespace {

#include "engine/JapaneseModel.inc"

// The classes outside JIS X 0208, in the order of the kSpecials tables.
enum Special { kHalfWidthKana, kIbmKanji, kJisX0212, kUnassigned, kBadByte };

struct Reading {
  const unsigned char* cells;
  const signed char* specials;
};
constexpr Reading kShiftJis{kCells_sjis, kSpecials_sjis};
constexpr Reading kEucJp{kCells_eucjp, kSpecials_eucjp};
constexpr Reading kUtf16{kCells_utf16, kSpecials_utf16};

// Nibble of JIS X 0208 cell `cell` (0 to 94 * 94 - 1); 0 is unassigned.
int Nibble(const unsigned char* cells, int cell) {
  return (cells[cell >> 1] >> ((cell & 1) * 4)) & 0xF;
}

bool Bit(const unsigned char* bits, int k) { return (bits[k >> 3] >> (k & 7)) & 1; }

// Weight of a JIS X 0208 cell; `assigned` tells whether the reading has it.
int CellWeight(const Reading& r, int cell, bool* assigned) {
  const int nibble = Nibble(r.cells, cell);
  *assigned = nibble != 0;
  if (!nibble) return r.specials[kUnassigned];
  return (nibble - kNibbleZero) * kNibbleStep;
}

// JIS X 0208 cell of a Shift_JIS pair with lead 0x81-0x9F or 0xE0-0xEF.
int SjisCell(unsigned lead, unsigned trail) {
  int row = static_cast<int>((lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2);  // 0-based
  int cell;
  if (trail >= 0x9F) {
    ++row;
    cell = static_cast<int>(trail - 0x9F);
  } else {
    cell = static_cast<int>(trail - 0x40 - (trail >= 0x80 ? 1 : 0));
  }
  return row * 94 + cell;
}

// Weight of the Shift_JIS pair lead, trail; `assigned` as above.
int SjisPairWeight(unsigned lead, unsigned trail, bool* assigned) {
  if (lead >= 0xFA) {
    *assigned = Bit(kIbmExtensionAssigned, static_cast<int>((lead - 0xFA) * 256 + trail));
    return kShiftJis.specials[*assigned ? kIbmKanji : kUnassigned];
  }
  if (lead >= 0xF0) {  // user-defined
    *assigned = false;
    return kShiftJis.specials[kUnassigned];
  }
  return CellWeight(kShiftJis, SjisCell(lead, trail), assigned);
}

// The character at b[i] read as Shift_JIS: its weight (or kNoCharacter) and
// its length.
int SjisCharacter(const unsigned char* b, int n, int i, int* length) {
  const unsigned char c = b[i];
  *length = 1;
  if (c < 0x80) return kNoCharacter;
  if (c >= 0xA1 && c <= 0xDF) return kShiftJis.specials[kHalfWidthKana];
  if (cp932::IsLeadByte(c) && i + 1 < n && cp932::IsTrailByte(b[i + 1])) {
    *length = 2;
    bool assigned;
    return SjisPairWeight(c, b[i + 1], &assigned);
  }
  return kShiftJis.specials[kBadByte];
}

bool EucByte(const unsigned char* b, int n, int k) { return k < n && b[k] >= 0xA1 && b[k] <= 0xFE; }

// The character at b[i] read as EUC-JP: its weight (or kNoCharacter), its
// length and whether it is an assigned multibyte character.
int EucCharacter(const unsigned char* b, int n, int i, int* length, bool* assigned) {
  const unsigned char c = b[i];
  *length = 1;
  *assigned = false;
  if (c < 0x80) return kNoCharacter;
  if (EucByte(b, n, i) && EucByte(b, n, i + 1)) {
    *length = 2;
    return CellWeight(kEucJp, (c - 0xA1) * 94 + (b[i + 1] - 0xA1), assigned);
  }
  if (c == 0x8E && i + 1 < n && b[i + 1] >= 0xA1 && b[i + 1] <= 0xDF) {
    *length = 2;
    *assigned = true;
    return kEucJp.specials[kHalfWidthKana];
  }
  if (c == 0x8F && EucByte(b, n, i + 1) && EucByte(b, n, i + 2)) {
    *length = 3;
    *assigned = Bit(kJis0212Assigned, (b[i + 1] - 0xA1) * 94 + (b[i + 2] - 0xA1));
    return kEucJp.specials[*assigned ? kJisX0212 : kUnassigned];
  }
  return kEucJp.specials[kBadByte];
}

// The UTF-16LE unit u as a character: its weight, or kNoCharacter.
int Utf16Character(unsigned u) {
  // C0 controls other than tab to CR: no text has them, binary data does.
  if (u < 0x20 && (u < 0x09 || u > 0x0D)) return kUtf16.specials[kBadByte];
  if (u < 0x80) return kNoCharacter;
  if (u >= 0xFF61 && u <= 0xFF9F) return kUtf16.specials[kHalfWidthKana];
  if ((u >= 0xD800 && u <= 0xDFFF) || IsPrivateUse(u)) return kUtf16.specials[kUnassigned];
  const std::uint16_t form = cp932::FromUtf16Unit(static_cast<char16_t>(u));
  if (form < 0x100) return kUtf16.specials[kBadByte];  // none, or a single byte
  const unsigned lead = form >> 8, trail = form & 0xFF;
  if (lead >= 0xFA) return kUtf16.specials[kIbmKanji];
  if (lead >= 0xF0) return kUtf16.specials[kUnassigned];
  bool assigned;
  return CellWeight(kUtf16, SjisCell(lead, trail), &assigned);
}

// The largest weight a character has, and the largest it takes away (a
// cell's nibble 1, or a class outside JIS X 0208 at the model's floor).
constexpr int kBestWeight = (15 - kNibbleZero) * kNibbleStep;
constexpr int kWorstWeight = 48;
constexpr bool Within(const signed char (&specials)[5]) {
  for (const signed char w : specials)
    if (w < -kWorstWeight || w > kBestWeight) return false;
  return (1 - kNibbleZero) * kNibbleStep >= -kWorstWeight;
}
static_assert(Within(kSpecials_sjis) && Within(kSpecials_eucjp) && Within(kSpecials_utf16));

// Whether the weights of up to kWindow characters that `next` gives reach
// kThreshold; next(weight) returns false at the end of the text. Stops as
// soon as the characters still to come can no longer change the answer.
template <typename Next>
bool WindowReadsJapanese(Next next) {
  int sum = 0;
  int weight;
  for (int counted = 0; counted < kWindow && next(weight);) {
    if (weight == kNoCharacter) continue;
    sum += weight;
    ++counted;
    const int toCome = kWindow - counted;
    if (sum - toCome * kWorstWeight >= kThreshold) return true;
    if (sum + toCome * kBestWeight < kThreshold) return false;
  }
  return sum >= kThreshold;
}

// The end of the stretch of bytes of 0x80 and above that begins at b[i]
// when the whole stretch is well-formed UTF-8 (the last character may be cut
// off by n); i when it is not.
int Utf8StretchEnd(const unsigned char* b, int n, int i) {
  const std::string_view text(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
  int k = i;
  while (k < n && b[k] >= 0x80) {
    char32_t cp;
    const int len = static_cast<int>(utf8::Decode(text, static_cast<std::size_t>(k), cp));
    if (len == 0) {
      if (n - k >= 4) return i;
      while (k < n && b[k] >= 0x80) ++k;  // cut off by the end
      break;
    }
    k += len;
  }
  return k;
}

}  // namespace

bool ShiftJisRunAssigned(const unsigned char* b, int i) {
  for (int k = 0; k < 8; k += 2) {
    bool assigned;
    SjisPairWeight(b[i + k], b[i + k + 1], &assigned);
    if (!assigned) return false;
  }
  return true;
}

bool ShiftJisReadsJapanese(const unsigned char* b, int n, int i) {
  const int start = i;
  return WindowReadsJapanese([&](int& weight) {
    if (i >= n) return false;
    if (i > start && b[i] >= 0x80 && b[i - 1] < 0x80) {
      // A file may hold UTF-8 text beside Shift_JIS: its stretches are no
      // Shift_JIS characters, for or against.
      const int end = Utf8StretchEnd(b, n, i);
      if (end > i) {
        i = end;
        weight = kNoCharacter;
        return true;
      }
    }
    int length;
    weight = SjisCharacter(b, n, i, &length);
    i += length;
    return true;
  });
}

bool EucJpReadsJapanese(const unsigned char* b, int n, int i) {
  return WindowReadsJapanese([&](int& weight) {
    if (i >= n) return false;
    int length;
    bool assigned;
    weight = EucCharacter(b, n, i, &length, &assigned);
    i += length;
    return true;
  });
}

bool Utf16ReadsJapanese(const unsigned char* b, int n, int i) {
  return WindowReadsJapanese([&](int& weight) {
    if (i + 1 >= n) return false;
    const unsigned u = b[i] | b[i + 1] << 8;
    if (u == 0) return false;
    weight = Utf16Character(u);
    i += 2;
    return true;
  });
}

int WindowLength() { return kWindow; }
int Threshold() { return kThreshold; }

int EucJpCharacter(const unsigned char* b, int n, int i, int* length, bool* assigned) {
  return EucCharacter(b, n, i, length, assigned);
}

int Utf16Weight(unsigned unit) { return Utf16Character(unit); }

}  // namespace japanesetext
