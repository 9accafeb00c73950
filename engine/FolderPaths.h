#pragma once
// The folder view's handling of folder paths, without the widgets: splitting a
// path into the folder names the tree is descended by, and the history of the
// folders chosen.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Splits `path` at its first '/' into the folder name before it and the rest
// after it. A leading '/' is the first name itself (the root folder's), so
// "/home/me/" gives "/" and "home/me/", then "home" and "me/", then "me" and
// "". A path without '/' gives an empty name, which names no folder: a folder
// is found only when each of its names is followed by '/'. Paths are bytes;
// in UTF-8 a '/' byte is never part of another character.
std::pair<std::string, std::string> SplitFirstComponent(std::string_view path);

// The history after `path` was chosen: at most kHistoryMax entries, the most
// recent first, no two alike (compared byte for byte, so letter case counts).
// Empty entries and those beyond the first kHistoryMax of `entries` are dropped.
constexpr std::size_t kHistoryMax = 20;
std::vector<std::string> PushFolderHistory(const std::vector<std::string>& entries,
                                           const std::string& path);
