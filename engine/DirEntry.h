#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/AheadItem.h"

// One folder or file waiting in a scan queue.
class CDirEntry {
 public:
  static constexpr std::int32_t kAttrFolder = 0x10;

  // Full path; a folder's path ends with '/', a file's does not.
  std::string m_strPath;
  // Attribute bits: kAttrFolder for a folder (or a link to one). Linux has no
  // source for the read-only, hidden, system and archive bits, so they are 0.
  std::int32_t m_nAttributes = 0;

  // The scan's own folder, queued to be listed by the pump whatever the
  // subfolder switch says (the desktop program lists it off its own thread).
  bool m_bStart = false;

  // What the read-ahead brings for this entry; null when nothing was asked for.
  std::shared_ptr<CAheadItem> m_pAhead;
  // The read-ahead has looked at this entry (and asked for its data if needed).
  bool m_bAheadLooked = false;

  bool IsFolder() const { return (m_nAttributes & kAttrFolder) != 0; }
};
