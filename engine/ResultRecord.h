#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "engine/FindingKinds.h"

// One finding: where an encoding first occurs in a file.
class CResultRecord {
 public:
  // The kinds' numbers, as the table of kinds (FindingKinds.h) holds them.
  static constexpr std::int32_t kKindShiftJis = FindingKind::kShiftJis;
  static constexpr std::int32_t kKindUtf16Le = FindingKind::kUtf16Le;
  static constexpr std::int32_t kKindJis = FindingKind::kJis;  // ISO-2022-JP
  static constexpr std::int32_t kKindEucJp = FindingKind::kEucJp;

  std::string m_strFile;   // full path of the file, as the listing formed it
  std::string m_strLabel;  // tag with the offset, then the excerpt, code page 932 bytes
  std::int32_t m_nOffset = 0;
  std::int32_t m_nKind = 0;  // the number of its kind in kFindingKinds
};

// Findings in the order found. A list, so that positions held by a view stay
// valid while findings are appended.
using CResultList = std::list<CResultRecord>;
