// The hit viewer's text functions on arbitrary bytes: decoding a window by each
// kind (where an EUC-JP window is shown from among them), the escape search,
// the line-end copy, the byte search and the mapping of bytes to the positions
// of the text box. The input is the bytes read for a window; for the
// search its first byte chooses the word's length (low 3 bits) and the start
// position (the rest, less 4, so negative starts occur), the next bytes are
// the word and the remaining bytes the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HitText.h"
#include "engine/ResultRecord.h"
#include "engine/ScanEngine.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string_view UpToZero(std::string_view bytes) {
  return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

void CheckDisplay(std::string_view cp932, bool crExpanded) {
  const hittext::DisplayText display = hittext::ToDisplayText(cp932, crExpanded);
  const auto& at = display.unitAt;
  const int n = static_cast<int>(cp932.size());
  const int units = static_cast<int>(display.text.size());
  Check(static_cast<int>(at.size()) == n + 1);
  Check(at.front() == 0 && at.back() == units);
  for (int b = 0; b < n; ++b) {
    // Each character of code page 932 is one unit of the BMP.
    Check(at[b + 1] - at[b] == 0 || at[b + 1] - at[b] == 1);
    const int end = hittext::UnitRangeEnd(display, b);
    Check(end > at[b] && end <= units);
    const int back = hittext::ByteAtUnit(display, at[b]);
    Check(back <= b && at[back] == at[b]);
    Check(hittext::ByteAtUnit(display, end) > b);
  }
  Check(display.text.find(u'\r') == std::u16string::npos);
  // Without carriage returns the text is what cp932::ToUtf8 shows.
  if (cp932.find('\r') == std::string_view::npos) {
    std::string utf8;
    for (char16_t u : display.text) {
      Check(u < 0xD800 || u > 0xDFFF);
      utf8::Append(utf8, u);
    }
    Check(utf8 == cp932::ToUtf8(cp932));
  }
}

// Which byte positions begin a character: a lead byte and a non-zero byte
// after it are one character.
std::vector<bool> CharacterStarts(std::string_view text) {
  std::vector<bool> starts(text.size(), false);
  for (std::size_t p = 0; p < text.size();) {
    starts[p] = true;
    const bool pair = cp932::IsLeadByte(static_cast<unsigned char>(text[p])) && p + 1 < text.size() &&
                      text[p + 1] != 0;
    p += pair ? 2 : 1;
  }
  return starts;
}

void CheckSearch(std::string_view input) {
  if (input.empty()) return;
  const auto control = static_cast<unsigned char>(input[0]);
  const std::size_t length = std::min<std::size_t>(control & 7, input.size() - 1);
  const int from = (control >> 3) - 4;
  const std::string_view word = input.substr(1, length);
  const std::string_view text = input.substr(1 + length);
  int start = -100, end = -100;
  const int r = hittext::FindText(text, word, from, start, end);
  if (word.empty()) {
    Check(r == -2 && start == -100 && end == -100);
    return;
  }
  const int first = std::max(from, 0);
  // Matches begin only where a character begins.
  const std::vector<bool> starts = CharacterStarts(text);
  if (r == -1) {
    for (std::size_t p = first; p + word.size() <= text.size(); ++p)
      Check(!starts[p] || text.compare(p, word.size(), word) != 0);
    return;
  }
  Check(r >= 0 && r == end && end < static_cast<int>(text.size()));
  Check(start >= first && end - start + 1 == static_cast<int>(word.size()));
  Check(starts[start] && text.substr(start, word.size()) == word);
  for (int p = first; p < start; ++p) Check(!starts[p] || text.compare(p, word.size(), word) != 0);
  // The match is shown as a non-empty run of whole characters.
  const hittext::DisplayText display = hittext::ToDisplayText(text, false);
  Check(display.unitAt[start] < hittext::UnitRangeEnd(display, end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A window is at most 3500 bytes; a little more reaches the escape search's limit.
  if (size > 4000) return 0;
  static CScanEngine engine;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view text = UpToZero(bytes);

  // The escape search on the data and one zero byte, with a limit inside it.
  std::vector<unsigned char> terminated(data, data + size);
  terminated.push_back(0);
  for (int limit : {static_cast<int>(size), static_cast<int>(size / 2), hittext::kEscapeSearchLimit}) {
    const int r = hittext::FindJisEscape(terminated.data(), limit);
    if (r == hittext::kJisEscapeMarker) continue;
    Check(r >= 0 && r <= std::min(limit, static_cast<int>(text.size())));
    if (r < limit && r < static_cast<int>(text.size()))
      Check(std::memcmp(terminated.data() + r, "\x1b(B", 3) == 0);
  }

  const std::string expanded = hittext::CopyExpandCR(bytes);
  const auto returns = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  Check(expanded.size() >= text.size() && expanded.size() <= text.size() + returns);
  Check(expanded.find('\0') == std::string::npos);
  Check(static_cast<std::size_t>(std::count(expanded.begin(), expanded.end(), '\r')) == returns);

  // Each kind's window, read as the viewer reads it. The first byte's low six
  // bits put the window's start that many bytes into the input (the bytes
  // before it are the lead-in EUC-JP is read with); the second byte's lowest
  // bit tells whether the input starts at the file's start, the rest put the
  // finding up to 127 bytes after the input's start.
  const std::size_t lead = size > 0 ? std::min<std::size_t>(data[0] & 0x3F, size) : 0;
  const std::int64_t from = size > 1 && (data[1] & 1) != 0 ? 0 : 1000;
  const hittext::WindowPlace place{from, from + static_cast<std::int64_t>(lead),
                                   from + (size > 1 ? data[1] >> 1 : 0)};
  const std::string_view window = bytes.substr(lead);
  const std::string_view windowText = UpToZero(window);
  for (int kind : {CResultRecord::kKindShiftJis, CResultRecord::kKindUtf16Le,
                   CResultRecord::kKindJis, CResultRecord::kKindEucJp, 7}) {
    const std::string decoded = hittext::DecodeHitWindow(bytes, kind, engine, place);
    Check(decoded.find('\0') == std::string::npos);
    Check(hittext::ReadFrom(kind, 100000) ==
          (kind == CResultRecord::kKindEucJp ? 100000 - hittext::kEucJpLeadIn : 100000));
    if (kind == CResultRecord::kKindUtf16Le) {
      // Two bytes per unit, a line feed per CR.
      Check(decoded.size() <= window.size() + window.size() / 2);
    } else if (kind == CResultRecord::kKindJis) {
      Check(decoded.size() <= windowText.size());
    } else if (kind == CResultRecord::kKindEucJp) {
      // Shown from a character boundary 0 to 2 bytes into the window, never
      // past the bytes. No character grows in code page 932, and ASCII text
      // passes unchanged from the window's start.
      const std::int64_t first = hittext::EucJpTextStart(bytes, place) - from;
      const auto windowStart = static_cast<std::int64_t>(lead);
      Check(first >= windowStart && first <= windowStart + 2 &&
            first <= static_cast<std::int64_t>(size));
      const std::string_view shown = UpToZero(bytes.substr(static_cast<std::size_t>(first)));
      Check(decoded.size() <= shown.size());
      if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
        Check(decoded == windowText);
    } else {
      // Shift_JIS, and a number no kind has: the window's bytes as they are.
      Check(decoded == windowText);
    }
    CheckDisplay(decoded, kind == CResultRecord::kKindUtf16Le);
  }
  CheckDisplay(bytes, false);
  CheckDisplay(bytes, true);
  CheckSearch(bytes);
  return 0;
}
