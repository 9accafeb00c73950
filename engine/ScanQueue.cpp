/*
 * Empties a scan's queue and decides, folder by folder, whether a listing may join it.
 */
#include "engine/ScanQueue.h"

void CScanQueue::clear() {
  m_entries.clear();
  m_listed.clear();
  m_startFileSystem.reset();
  m_readLane.reset();
}

bool CScanQueue::AdmitFolder(const FolderIdentity& id, const std::string& fileSystemType) {
  if (!m_startFileSystem) {
    // The first folder sets this unchecked, so a scan begun on a pseudo file system can proceed.
    m_startFileSystem = fileSystemType;
  } else if (fileSystemType != *m_startFileSystem && IsPseudoFileSystem(fileSystemType)) {
    return false;
  }
  // False when the device and inode pair is already in the set.
  return m_listed.emplace(id.device, id.inode).second;
}
