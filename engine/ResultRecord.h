#pragma once
#include <cstdint>
#include <list>
#include <string>

// One finding: where an encoding first occurs in a file.
class CResultRecord {
 public:
  static constexpr std::int32_t kKindShiftJis = 0;
  static constexpr std::int32_t kKindUnicode = 10;  // UTF-16 little-endian
  static constexpr std::int32_t kKindJis = 20;      // ISO-2022-JP
  static constexpr std::int32_t kKindEucJp = 30;

  std::string m_strFile;   // full path of the file, as the listing formed it
  std::string m_strLabel;  // tag with the offset, then the excerpt, code page 932 bytes
  std::int32_t m_nOffset = 0;
  std::int32_t m_nKind = 0;
};

// Findings in the order found. A list, so that positions held by a view stay
// valid while findings are appended.
using CResultList = std::list<CResultRecord>;
