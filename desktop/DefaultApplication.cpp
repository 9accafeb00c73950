/*
 * Maps a file name to a MIME type, and a MIME type to the desktop entry of an application, from
 * the association lists on disk. DefaultApplicationFor gathers the types to try and the folders
 * once, then runs ApplicationForType on one type after another until an entry turns up. That
 * function reads ids with ListedIds and passes them to FirstUsable, which resolves them and drops
 * the unusable. The lists are read anew on each call, so edits to them count at once.
 */
#include "desktop/DefaultApplication.h"

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

#include "desktop/ExecLine.h"

namespace {

const QString kNoType = QStringLiteral("application/octet-stream");

// A folder and the mimeapps.list files in it, in the order they count.
struct ListFolder {
  std::string folder;  // ends with '/'
  std::vector<std::string> lists;
  bool hasCache = false;  // an applications folder, with mimeinfo.cache
};

std::vector<std::string> DesktopNames() {
  std::vector<std::string> names;
  const QStringList parts =
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
  for (const QString& part : parts) names.push_back(part.toLower().toStdString());
  return names;
}

// The order of the result is the precedence: both passes of ApplicationForType walk it from the
// front.
std::vector<ListFolder> ListFolders() {
  std::vector<std::string> configFolders;
  for (const QString& folder :
       QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
    // Relative folders in the XDG variables are ignored, as the XDG rules ask.
    if (folder.startsWith('/'))
      configFolders.push_back(QFile::encodeName(folder).toStdString() + '/');
  }
  const std::vector<std::string> desktops = DesktopNames();
  std::vector<ListFolder> result;
  auto add = [&](const std::string& folder, bool hasCache) {
    ListFolder f{folder, {}, hasCache};
    // With XDG_CURRENT_DESKTOP set to "ubuntu:GNOME", a folder gets ubuntu-mimeapps.list,
    // gnome-mimeapps.list and mimeapps.list, in that order.
    for (const std::string& desktop : desktops)
      f.lists.push_back(folder + desktop + "-mimeapps.list");
    f.lists.push_back(folder + "mimeapps.list");
    result.push_back(std::move(f));
  };
  for (const std::string& folder : configFolders) add(folder, false);
  for (const std::string& folder : ApplicationFolders()) add(folder, true);
  return result;
}

// The ids listed for `mimeType` in group `group` of `file`, in order.
std::vector<std::string> ListedIds(const std::string& file, std::string_view group,
                                   const std::string& mimeType) {
  std::vector<std::string> ids;
  const auto keys = ReadKeyFileGroup(file, group);
  // A missing file, group or key all give an empty list, so callers need no check of their own.
  if (!keys) return ids;
  const auto it = keys->find(mimeType);
  if (it == keys->end()) return ids;
  const QStringList parts = QString::fromStdString(it->second).split(';', Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    const QString id = part.trimmed();
    if (!id.isEmpty()) ids.push_back(id.toStdString());
  }
  return ids;
}

// The path "/" only fills the argument: whether ExpandExecLine succeeds does not depend on the
// path, and the expanded line is thrown away.
bool IsUsable(const DesktopEntry& entry, ExecCheck check) {
  return !entry.hidden && entry.type == "Application" &&
         (check == ExecCheck::kAny || ExpandExecLine(entry.exec, "/").has_value()) &&
         (entry.tryExec.empty() || !QStandardPaths::findExecutable(
                                        QFile::decodeName(QByteArray::fromStdString(entry.tryExec)))
                                        .isEmpty());
}

std::optional<DesktopEntry> FirstUsable(const std::vector<std::string>& ids,
                                        const std::set<std::string>& removed, ExecCheck check,
                                        const EntryFilter& passOver) {
  for (const std::string& id : ids) {
    if (removed.count(id)) continue;
    auto entry = FindDesktopEntry(id);
    // An empty passOver must be tested first, as calling an empty std::function throws.
    if (entry && IsUsable(*entry, check) && !(passOver && passOver(*entry))) return entry;
  }
  return std::nullopt;
}

std::optional<DesktopEntry> ApplicationForType(const std::vector<ListFolder>& folders,
                                               const std::string& mimeType, ExecCheck check,
                                               const EntryFilter& passOver) {
  // Defaults of all folders are tried before any association, so a default in the last folder
  // beats an added association in the first. Removed associations do not touch defaults, hence the
  // empty set.
  for (const ListFolder& folder : folders) {
    for (const std::string& list : folder.lists) {
      if (auto entry =
              FirstUsable(ListedIds(list, "Default Applications", mimeType), {}, check, passOver))
        return entry;
    }
  }
  std::set<std::string> removed;
  for (const ListFolder& folder : folders) {
    for (const std::string& list : folder.lists) {
      if (auto entry = FirstUsable(ListedIds(list, "Added Associations", mimeType), removed, check,
                                   passOver))
        return entry;
      // Added after this list's own additions were tried: an id both added and removed here still
      // counts as added, but is skipped in later lists and in the caches.
      for (std::string& id : ListedIds(list, "Removed Associations", mimeType))
        removed.insert(std::move(id));
    }
    if (!folder.hasCache) continue;
    const auto cached = ListedIds(folder.folder + "mimeinfo.cache", "MIME Cache", mimeType);
    if (auto entry = FirstUsable(cached, removed, check, passOver)) return entry;
  }
  return std::nullopt;
}

}  // namespace

QString MimeTypeForFile(const QString& path) {
  const QString name = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
  return name == kNoType ? QString() : name;
}

std::optional<DesktopEntry> DefaultApplicationFor(const QString& mimeType, ExecCheck check,
                                                  ParentTypes parents, const EntryFilter& passOver) {
  if (mimeType.isEmpty() || mimeType == kNoType) return std::nullopt;
  QStringList types{mimeType};
  const QMimeType known = QMimeDatabase().mimeTypeForName(mimeType);
  // The lists may use either the name asked for or the database's own name for it, so both are
  // tried. A type unknown to the database is still looked up as given.
  if (known.isValid()) types << known.name();
  if (known.isValid() && parents == ParentTypes::kAsked) types << known.allAncestors();
  types.removeDuplicates();
  // The database can name this type as an ancestor of others; left in, an application registered
  // for it would open files of unrelated types.
  types.removeAll(kNoType);
  const std::vector<ListFolder> folders = ListFolders();
  for (const QString& type : types) {
    if (auto entry = ApplicationForType(folders, type.toStdString(), check, passOver)) return entry;
  }
  return std::nullopt;
}
