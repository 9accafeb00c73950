#pragma once
// The kinds of finding, one entry each: the number stored in a finding
// (CResultRecord::m_nKind), the tag its label starts with, the encoding name
// the command line prints, the icon of the results view, and how the hit
// viewer decodes and names a window of it. Everything that depends on a
// finding's kind reads it here, so that a new kind is one more entry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// How the hit viewer decodes a window of bytes into code page 932 text
// (hittext::DecodeHitWindow).
enum class HitDecoder {
  kShiftJis,  // the bytes as they are
  kUtf16Le,   // UTF-16LE code units; the window keeps the finding's byte parity
  kJis,       // ISO-2022-JP, through the engine's JIS conversion
  kEucJp,     // EUC-JP, read with bytes before the window to find a character boundary
};

struct FindingKind {
  // The numbers stored in findings. Never change one: the command line
  // prints them (the "kind" of its JSON output).
  static constexpr std::int32_t kShiftJis = 0;
  static constexpr std::int32_t kUtf16Le = 10;
  static constexpr std::int32_t kJis = 20;
  static constexpr std::int32_t kEucJp = 30;

  std::int32_t number;
  const char* tag;           // printf format of the label's tag, of the offset: "S %d:"
  const char* caption;       // printf format of the hit viewer's caption part, of the
                             // window's start and length (long long): "(S:%lld + %lld)"
  const char* encoding;      // the encoding's name as the command line prints it
  const char* icon;          // resource path of the results view's icon
  const char* selectedIcon;  // the same while the finding is selected
  HitDecoder decoder;

  // The label's tag for a finding at `offset`.
  std::string Tag(int offset) const;
  // The hit viewer's caption part for a window at `start` of `length` bytes.
  std::string Caption(std::int64_t start, std::int64_t length) const;
};

inline constexpr std::array<FindingKind, 4> kFindingKinds = {{
    {FindingKind::kShiftJis, "S %d:", "(S:%lld + %lld)", "Shift_JIS", ":/res/icons/finding.svg",
     ":/res/icons/finding-selected.svg", HitDecoder::kShiftJis},
    {FindingKind::kUtf16Le, "U:%d:", "(U:%lld + %lld)", "UTF-16LE", ":/res/icons/finding.svg",
     ":/res/icons/finding-selected.svg", HitDecoder::kUtf16Le},
    {FindingKind::kJis, "J:%d:", "(J:%lld + %lld)", "ISO-2022-JP", ":/res/icons/finding.svg",
     ":/res/icons/finding-selected.svg", HitDecoder::kJis},
    {FindingKind::kEucJp, "E:%d:", "(E:%lld + %lld)", "EUC-JP", ":/res/icons/finding-eucjp.svg",
     ":/res/icons/finding-eucjp-selected.svg", HitDecoder::kEucJp},
}};

// The kind numbered `number`, or nullptr when no kind has that number.
const FindingKind* FindFindingKind(std::int32_t number);

// The kind numbered `number`, or the Shift_JIS kind when no kind has that
// number: a finding of an unknown kind is shown as code page 932 bytes, the
// text the viewers show anyway.
const FindingKind& FindingKindOrShiftJis(std::int32_t number);

// The position of `kind` in kFindingKinds: for tables kept beside it.
std::size_t FindingKindIndex(const FindingKind& kind);
