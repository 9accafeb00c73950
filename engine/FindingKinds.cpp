/*
 * Looks up finding kinds in the constant table kFindingKinds and formats their label tags and
 * captions from the printf patterns stored there.
 */
#include "engine/FindingKinds.h"

#include <cstdio>

namespace {

// Each kind once, and Shift_JIS first, as FindingKindOrShiftJis takes it.
constexpr bool NumbersAreDistinct() {
  for (std::size_t i = 0; i < kFindingKinds.size(); ++i)
    for (std::size_t j = i + 1; j < kFindingKinds.size(); ++j)
      if (kFindingKinds[i].number == kFindingKinds[j].number) return false;
  return true;
}
// Checked at compile time: a duplicate number would hide the later entry, since FindFindingKind
// returns the first match.
static_assert(NumbersAreDistinct());
static_assert(kFindingKinds[0].number == FindingKind::kShiftJis);

}  // namespace

std::string FindingKind::Tag(int offset) const {
  char text[32];
  // Offset 12 with the pattern "S %d:" gives "S 12:".
  std::snprintf(text, sizeof text, tag, offset);
  return text;
}

std::string FindingKind::Caption(std::int64_t start, std::int64_t length) const {
  char text[64];
  // The casts match %lld, as std::int64_t may be a different type from long long.
  std::snprintf(text, sizeof text, caption, static_cast<long long>(start),
                static_cast<long long>(length));
  return text;
}

const FindingKind* FindFindingKind(std::int32_t number) {
  for (const FindingKind& kind : kFindingKinds)
    if (kind.number == number) return &kind;
  return nullptr;
}

const FindingKind& FindingKindOrShiftJis(std::int32_t number) {
  const FindingKind* kind = FindFindingKind(number);
  return kind ? *kind : kFindingKinds[0];
}

std::size_t FindingKindIndex(const FindingKind& kind) {
  // Pointer subtraction, so `kind` must refer to an element of kFindingKinds itself, not to a
  // copy.
  return static_cast<std::size_t>(&kind - kFindingKinds.data());
}
