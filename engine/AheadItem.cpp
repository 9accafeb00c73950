#include "engine/AheadItem.h"

#include "platform/FileHead.h"

void CAheadItem::Fill() {
  if (m_kind == Kind::kListing) {
    m_listing = ReadFolderListing(m_strPath);
    return;
  }
  m_head.resize(m_nHeadBytes);
  m_nRead = ReadFileHead(m_strPath, m_head.data(), m_head.size(), &m_nError);
  m_head.resize(m_nRead > 0 ? static_cast<std::size_t>(m_nRead) : 0);
}
