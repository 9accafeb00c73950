#include "engine/HitText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/FindingKinds.h"
#include "engine/ScanEngine.h"
#include "platform/Cp932.h"
#include "platform/EucJp.h"

namespace hittext {
namespace {

constexpr unsigned char kEsc = 0x1B;

// A byte that may stand anywhere in an EUC-JP character, first or not: the
// bytes of a JIS X 0208 pair. Every other byte begins a character.
bool IsEucJpPairByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0xA1 && b != 0xFF;
}

// The bytes that the EUC-JP character at bytes[i] takes as eucjp::ToCp932
// reads it: its length; one for a byte that begins no character; the rest of
// the bytes for a character cut off at their end.
std::int64_t EucJpStep(std::string_view bytes, std::size_t i) {
  const int length =
      eucjp::CharLength(reinterpret_cast<const unsigned char*>(bytes.data()) + i, bytes.size() - i);
  if (length > 0) return length;
  return length == 0 ? 1 : static_cast<std::int64_t>(bytes.size() - i);
}

// The bytes up to the first zero byte.
std::string_view UpToZero(std::string_view bytes) {
  return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

// Code points in a valid UTF-8 string: the bytes that are no continuation byte.
int CodePoints(std::string_view utf8) {
  return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// UTF-16 units that a valid UTF-8 string takes: one per code point, and one
// more for each beyond the BMP (a four-byte sequence, lead byte 0xF0 or above).
int Utf16Units(std::string_view utf8) {
  return CodePoints(utf8) + static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
           return static_cast<unsigned char>(c) >= 0xF0;
         }));
}

// Valid UTF-8 to UTF-16, through iconv.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error("iconv cannot convert UTF-8 to UTF-16LE");
  // At most one UTF-16 unit (two bytes) per UTF-8 byte.
  std::vector<char> out(2 * utf8.size());
  std::vector<char> in(utf8.begin(), utf8.end());
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  const int error = errno;
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1))
    throw std::runtime_error(std::string("iconv UTF-8 to UTF-16LE: ") + std::strerror(error));
  std::u16string text;
  text.reserve((out.size() - outLeft) / 2);
  for (const char* p = out.data(); p + 1 < outPtr; p += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                         static_cast<unsigned char>(p[1]) << 8));
  return text;
}

// EUC-JP text to code page 932. No character grows in code page 932, so the
// room given never cuts the conversion short.
std::string DecodeEucJp(std::string_view text) {
  return eucjp::ToCp932(reinterpret_cast<const unsigned char*>(text.data()), text.size(), text.size());
}

}  // namespace

int FindJisEscape(const unsigned char* bytes, int limit) {
  for (int i = 0;; ++i) {
    if (i >= limit || bytes[i] == 0) return i;
    // Each comparison stops at the first mismatch, so none reads past a zero.
    if (bytes[i] == kEsc && bytes[i + 1] == '$' && bytes[i + 2] == 'B') return kJisEscapeMarker;
    if (bytes[i] == kEsc && bytes[i + 1] == '(' && bytes[i + 2] == 'B') return i;
  }
}

std::string CopyExpandCR(std::string_view cp932) {
  const std::string_view text = UpToZero(cp932);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out.push_back(c);
    if (cp932::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
      out.push_back(text[++i]);  // the trail byte, whatever its value
    } else if (c == '\r') {
      out.push_back('\n');
    }
  }
  return out;
}

int FindText(std::string_view text, std::string_view word, int from, int& start, int& end) {
  if (word.empty()) return -2;
  const std::size_t first = static_cast<std::size_t>(std::max(from, 0));
  // Character by character from the start of the text, so that a match never
  // begins on the second byte of a double-byte character (a "@" or "\" that
  // is the trail byte of a kanji is no match).
  for (std::size_t p = 0; p < text.size();) {
    if (p >= first && text.compare(p, word.size(), word) == 0) {
      start = static_cast<int>(p);
      end = static_cast<int>(p + word.size() - 1);
      return end;
    }
    const bool pair = cp932::IsLeadByte(static_cast<unsigned char>(text[p])) && p + 1 < text.size() &&
                      text[p + 1] != 0;
    p += pair ? 2 : 1;
  }
  return -1;
}

std::int64_t ReadFrom(int kind, std::int64_t start) {
  return FindingKindOrShiftJis(kind).decoder == HitDecoder::kEucJp
             ? std::max<std::int64_t>(0, start - kEucJpLeadIn)
             : start;
}

std::int64_t EucJpTextStart(std::string_view bytes, const WindowPlace& place) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  const std::int64_t lead = std::clamp<std::int64_t>(place.start - place.from, 0, size);
  const std::int64_t hit = place.hitOffset - place.from;  // may lie outside the bytes
  // The last point at or before the window's start known to begin a character.
  std::int64_t anchor = -1;
  for (std::int64_t i = lead - 1; i >= 0 && anchor < 0; --i)
    if (!IsEucJpPairByte(bytes[static_cast<std::size_t>(i)])) anchor = i;
  if (anchor < 0) {
    if (place.from == 0) anchor = 0;
    if (hit >= 0 && hit <= lead) anchor = std::max(anchor, hit);
  }
  if (anchor >= 0) {
    std::int64_t i = anchor;
    while (i < lead) i += EucJpStep(bytes, static_cast<std::size_t>(i));
    return place.from + std::min(i, size);
  }
  // Inside a run of pairs that began before the lead-in: they line up with
  // the first point after the window's start known to begin a character.
  std::int64_t known = lead;
  while (known < size && IsEucJpPairByte(bytes[static_cast<std::size_t>(known)])) ++known;
  if (known == size || (hit > lead && hit < known)) known = hit;
  return place.from + std::min(lead + ((known - lead) & 1), size);
}

std::string DecodeHitWindow(std::string_view bytes, int kind, CScanEngine& engine,
                            const WindowPlace& place) {
  const HitDecoder decoder = FindingKindOrShiftJis(kind).decoder;
  if (decoder == HitDecoder::kEucJp) {
    const auto first = static_cast<std::size_t>(EucJpTextStart(bytes, place) - place.from);
    return DecodeEucJp(UpToZero(bytes.substr(first)));
  }
  // Every other decoder reads the window alone.
  const std::int64_t lead = std::clamp<std::int64_t>(place.start - place.from, 0,
                                                     static_cast<std::int64_t>(bytes.size()));
  const std::string_view window = bytes.substr(static_cast<std::size_t>(lead));
  if (decoder == HitDecoder::kUtf16Le) {
    const auto* data = reinterpret_cast<const unsigned char*>(window.data());
    // Whole units only: Utf16LeToCp932 would take an odd last byte as a unit
    // with a zero high byte. Each unit gives at most two bytes, so the room
    // given never cuts the conversion short.
    const std::size_t even = window.size() & ~std::size_t{1};
    return CopyExpandCR(cp932::Utf16LeToCp932(data, even, even));
  }
  if (decoder == HitDecoder::kJis) {
    // The escape search may read two bytes past its last index, the
    // conversion one byte past the start index 1: three zero bytes cover both.
    std::vector<unsigned char> padded(window.size() + 3, 0);
    std::copy(window.begin(), window.end(), padded.begin());
    const int r = FindJisEscape(padded.data(), kEscapeSearchLimit);
    const int from = r > 0 ? r % 2 : 0;
    const unsigned char* source = padded.data() + from;
    std::vector<unsigned char> dest(std::strlen(reinterpret_cast<const char*>(source)) + 1);
    const int written = engine.JisToSjis(dest.data(), source, r > 0 ? 1 : 0);
    return std::string(UpToZero(
        std::string_view(reinterpret_cast<const char*>(dest.data()), static_cast<std::size_t>(written))));
  }
  return std::string(UpToZero(window));
}

DisplayText ToDisplayText(std::string_view cp932, bool crExpanded) {
  DisplayText display;
  display.unitAt.reserve(cp932.size() + 1);
  std::string utf8;
  utf8.reserve(cp932.size() * 3 / 2);
  int unit = 0;
  const std::size_t n = cp932.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t length = 1;
    std::string shown;
    if (cp932[i] == '\r') {
      // A plain-text box keeps one line end for "\r\n" and for a lone "\r".
      // The line feed that CopyExpandCR adds after a UTF-16 text's own
      // "\r\n" belongs to it too, so such a line end is not doubled; in other
      // text a further "\n" is a line end of its own (a blank line).
      if (i + 1 < n && cp932[i + 1] == '\n')
        length = (crExpanded && i + 2 < n && cp932[i + 2] == '\n') ? 3 : 2;
      shown = "\n";
    } else {
      // The character boundaries are those cp932::ToUtf8 finds: a lead byte
      // and the next byte form one character when ToUtf8 decodes the pair to
      // a single code point; otherwise the lead byte is one replacement
      // character and the next byte starts a character of its own.
      shown = cp932::ToUtf8(cp932.substr(i, 1));
      if (cp932::IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < n) {
        std::string pair = cp932::ToUtf8(cp932.substr(i, 2));
        if (CodePoints(pair) == 1) {
          shown = std::move(pair);
          length = 2;
        }
      }
    }
    display.unitAt.insert(display.unitAt.end(), length, unit);
    unit += Utf16Units(shown);
    utf8 += shown;
    i += length;
  }
  display.unitAt.push_back(unit);
  display.text = Utf8ToUtf16(utf8);
  return display;
}

int UnitRangeEnd(const DisplayText& display, int endByte) {
  const auto& at = display.unitAt;
  const int bytes = static_cast<int>(at.size()) - 1;
  if (bytes <= 0) return 0;
  const int b = std::clamp(endByte, 0, bytes - 1);
  // The next byte whose character starts later: the first byte after this character.
  // Every character takes at least one unit, so unitAt's last entry is later.
  const auto next = std::upper_bound(at.begin() + b, at.end(), at[b]);
  return next == at.end() ? at.back() : *next;
}

int ByteAtUnit(const DisplayText& display, int unit) {
  const auto& at = display.unitAt;
  if (at.empty()) return 0;
  const auto it = std::lower_bound(at.begin(), at.end() - 1, unit);
  return static_cast<int>(it - at.begin());
}

}  // namespace hittext
