/*
 * Holds the list in memory between Load and Save; Add and Remove change only the vector, so the
 * settings stay as they were until Save.
 */
#include "app/RecentFileList.h"

#include <algorithm>

#include "settings/Settings.h"

namespace {
std::string EntryName(int i) { return "File" + std::to_string(i + 1); }
}  // namespace

void CRecentFileList::Load(const CSettings& settings) {
  m_entries.clear();
  for (int i = 0; i < kSize; ++i) {
    std::string path = settings.ReadString(CSettings::kRecentFileList, EntryName(i).c_str(), "");
    // Gaps close up: File1 and File3 alone become entries 0 and 1.
    if (!path.empty()) m_entries.push_back(path);
  }
}

void CRecentFileList::Add(const std::string& path) {
  Remove(path);
  m_entries.insert(m_entries.begin(), path);
  // Adding e to a, b, c, d leaves e, a, b, c.
  if (m_entries.size() > kSize) m_entries.resize(kSize);
}

void CRecentFileList::Remove(const std::string& path) { std::erase(m_entries, path); }

void CRecentFileList::Save(CSettings& settings) const {
  settings.DeleteSection(CSettings::kRecentFileList);
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    settings.WriteString(CSettings::kRecentFileList, EntryName(static_cast<int>(i)).c_str(),
                         m_entries[i]);
}
