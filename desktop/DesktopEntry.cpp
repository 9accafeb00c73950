/*
 * Reads key files, finds desktop entries by id in the applications folders and starts their
 * programs. FindDesktopEntry runs FindIn on one folder after another; FindIn builds the entry
 * through ReadDesktopEntry, which takes its keys from ReadKeyFileGroup. Values stay raw in
 * ReadKeyFileGroup and have their string escapes decoded once, in ReadDesktopEntry, before
 * ExpandExecLine reads the quoting that remains. Failures come back as nullopt or false.
 */
#include "desktop/DesktopEntry.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <filesystem>
#include <fstream>

#include "desktop/ExecLine.h"
#include "desktop/ProgramLauncher.h"

namespace {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

bool IsFile(const std::filesystem::path& p) {
  // With an error code the query does not throw; a path that is missing or cannot be examined
  // counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

bool IsFolder(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_directory(p, ec);
}

// Looks for the rest of an id, `rest`, in `folder`: as a file first, then,
// for each '-' from the left, in the subfolder named by the part before it.
std::optional<DesktopEntry> FindIn(const std::string& folder, std::string_view rest) {
  const std::string file = folder + std::string(rest);
  if (IsFile(file)) {
    // A file without a [Desktop Entry] group does not end the search; the subfolders are still
    // tried.
    if (auto entry = ReadDesktopEntry(file)) return entry;
  }
  // For "kde-foo-bar.desktop" this tries kde/ with "foo-bar.desktop", which may lead on to
  // kde/foo/bar.desktop, and then kde-foo/ with "bar.desktop". The rest gets shorter with each
  // level, so the recursion ends.
  for (std::size_t dash = rest.find('-'); dash != std::string_view::npos;
       dash = rest.find('-', dash + 1)) {
    const std::string_view sub = rest.substr(0, dash);
    // "." and ".." would leave the applications folder.
    if (sub.empty() || sub == "." || sub == "..") continue;
    const std::string subFolder = folder + std::string(sub) + '/';
    if (!IsFolder(subFolder)) continue;
    if (auto entry = FindIn(subFolder, rest.substr(dash + 1))) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::map<std::string, std::string>> ReadKeyFileGroup(const std::string& file,
                                                                   std::string_view group) {
  // Never a FIFO or a device: opening one could block.
  if (!IsFile(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::optional<std::map<std::string, std::string>> keys;
  bool inGroup = false;
  std::string line;
  while (std::getline(in, line)) {
    // Trim strips only spaces and tabs, so a CR left here would hide the ']' of a group header.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == '#') continue;
    // One character cannot be both brackets, so the text has at least two and the size below
    // cannot wrap around.
    if (text.front() == '[' && text.back() == ']') {
      inGroup = text.substr(1, text.size() - 2) == group;
      // A group that appears again adds to the same map; a second emplace would discard the keys
      // already read.
      if (inGroup && !keys) keys.emplace();
      continue;
    }
    if (!inGroup) continue;
    // Only the first '=' splits the line: "Exec=env X=1 prog" gives the value "env X=1 prog".
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(text.substr(0, eq));
    if (key.empty()) continue;
    // The map exists whenever inGroup is true, and its emplace leaves an earlier value of the same
    // key in place.
    keys->emplace(std::string(key), std::string(Trim(text.substr(eq + 1))));
  }
  return keys;
}

std::string DecodeValueEscapes(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[i + 1]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        continue;  // kept, and the next character read as usual
    }
    // Skips the escape's second character, so two backslashes and an s become a backslash and an
    // s, not a backslash and a blank.
    ++i;
  }
  return out;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& file) {
  const auto keys = ReadKeyFileGroup(file, "Desktop Entry");
  if (!keys) return std::nullopt;
  auto value = [&](const char* key) {
    const auto it = keys->find(key);
    // A missing key reads as empty, which for TryExec means there is no program to check.
    return it == keys->end() ? std::string() : DecodeValueEscapes(it->second);
  };
  DesktopEntry entry;
  entry.file = file;
  entry.type = value("Type");
  entry.name = value("Name");
  entry.exec = value("Exec");
  entry.tryExec = value("TryExec");
  entry.hidden = value("Hidden") == "true";
  entry.noDisplay = value("NoDisplay") == "true";
  return entry;
}

std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  for (const QString& folder :
       QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    if (!folder.startsWith('/')) continue;
    folders.push_back(QFile::encodeName(folder).toStdString() + '/');
  }
  return folders;
}

std::optional<DesktopEntry> FindDesktopEntry(const std::string& desktopFileId) {
  // Without a '/' the id cannot name a path of its own; only FindIn turns its dashes into
  // subfolders.
  if (desktopFileId.empty() || desktopFileId.find('/') != std::string::npos ||
      !desktopFileId.ends_with(".desktop")) {
    return std::nullopt;
  }
  for (const std::string& folder : ApplicationFolders()) {
    if (auto entry = FindIn(folder, desktopFileId)) {
      entry->id = desktopFileId;
      return entry;
    }
  }
  return std::nullopt;
}

bool StartDesktopEntry(const DesktopEntry& entry, const std::string& path) {
  // The path's own bytes go into the argument vector, whatever they are.
  const auto argv = ExpandExecLine(entry.exec, path);
  if (!argv) return false;
  // An expanded line holds at least the program and the path, so front() and begin() + 1 are
  // valid.
  return StartProgram(argv->front(), std::vector<std::string>(argv->begin() + 1, argv->end()));
}
