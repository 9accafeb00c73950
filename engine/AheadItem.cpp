#include "engine/AheadItem.h"

#include "platform/FileHead.h"

void CAheadItem::Fill() {
  if (m_kind == Kind::kListing) {
    m_listing = ReadFolderListing(m_strPath);
    return;
  }
  // Read into the thread's own buffer, kept from file to file, and kept here
  // are only the bytes that came: most files are far shorter than a head.
  thread_local std::vector<unsigned char> buffer;
  if (buffer.size() < m_nHeadBytes) buffer.resize(m_nHeadBytes);
  m_nRead = ReadFileHead(m_strPath, buffer.data(), m_nHeadBytes, &m_nError);
  if (m_nRead > 0) m_head.assign(buffer.begin(), buffer.begin() + m_nRead);
}
