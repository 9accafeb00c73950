/*
 * Stateless string work: the rest from one split feeds the next, and each history is built anew.
 */
#include "engine/FolderPaths.h"

std::pair<std::string, std::string> SplitFirstComponent(std::string_view path) {
  // Without this case the slash at 0 would give an empty name, which means no folder.
  if (!path.empty() && path.front() == '/') return {"/", std::string(path.substr(1))};
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return {};
  return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

std::vector<std::string> PushFolderHistory(const std::vector<std::string>& entries,
                                           const std::string& path) {
  std::vector<std::string> history{path};
  for (std::size_t i = 0; i < entries.size() && i < kHistoryMax; ++i) {
    const std::string& entry = entries[i];
    if (entry.empty() || entry == path) continue;
    // With a new path and 20 other entries, the path and the first 19 fill the list.
    if (history.size() == kHistoryMax) break;
    history.push_back(entry);
  }
  return history;
}
