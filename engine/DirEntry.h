#pragma once
#include <cstdint>
#include <string>

// One folder or file waiting in a scan queue.
class CDirEntry {
 public:
  static constexpr std::int32_t kAttrFolder = 0x10;

  // Full path; a folder's path ends with '/', a file's does not.
  std::string m_strPath;
  // Attribute bits: kAttrFolder for a folder (or a link to one). Linux has no
  // source for the read-only, hidden, system and archive bits, so they are 0.
  std::int32_t m_nAttributes = 0;

  bool IsFolder() const { return (m_nAttributes & kAttrFolder) != 0; }
};
