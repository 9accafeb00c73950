#pragma once
// The list of recently used document files, kept in the settings section
// "Recent File List" as "File1" to "File4", newest first.

#include <string>
#include <vector>

class CSettings;

class CRecentFileList {
 public:
  static constexpr int kSize = 4;

  void Load(const CSettings& settings);
  // Puts `path` first; an entry already in the list moves up.
  void Add(const std::string& path);
  void Remove(const std::string& path);
  // Rewrites the section: it is removed and only the entries that name a file
  // are written again, so it exists only while the list holds files.
  void Save(CSettings& settings) const;
  const std::vector<std::string>& Entries() const { return m_entries; }

 private:
  std::vector<std::string> m_entries;
};
