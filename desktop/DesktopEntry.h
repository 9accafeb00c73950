#pragma once
// Desktop entries (.desktop files): how the desktop names an application and
// the command line that starts it. Also the reader of the "[Group]" and
// "key=value" files they share with mimeapps.list and mimeinfo.cache.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DesktopEntry {
  std::string id;    // desktop file id, such as "org.gnome.gedit.desktop"
  std::string file;  // the file it was read from
  // Keys of the [Desktop Entry] group; string escapes decoded. Name is the
  // untranslated one.
  std::string type;
  std::string name;
  std::string exec;
  std::string tryExec;
  bool hidden = false;  // "deleted" by the user: it also masks the same id further down
  bool noDisplay = false;
};

// The keys of group `group` of a desktop-entry-style file with their values
// as written (escapes not decoded). Blank lines and '#' comments are skipped,
// blanks around '=' and at both ends of a line ignored, a trailing CR
// dropped; when a key is repeated the first one counts. nullopt when the file
// is not a regular file, cannot be read or has no such group. Parsed by
// hand: QSettings' INI reader would mangle keys and escapes.
std::optional<std::map<std::string, std::string>> ReadKeyFileGroup(const std::string& file,
                                                                   std::string_view group);

// Decodes the string escapes \s \n \t \r \\ of a value. Any other backslash
// is kept as written, for the Exec line's own quoting to read.
std::string DecodeValueEscapes(std::string_view value);

// Reads the [Desktop Entry] group of `file`; nullopt when it has none. Hidden
// and NoDisplay are true only for the value "true". The id is left empty.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& file);

// The applications folders in the order they take precedence, each ending
// with '/': $XDG_DATA_HOME/applications (default ~/.local/share/applications),
// then one for each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
// Relative folders in these variables are ignored, as the XDG rules ask.
std::vector<std::string> ApplicationFolders();

// The entry with the desktop file id `desktopFileId` (a file name ending in
// ".desktop", no '/'), from the first applications folder that has it. In an
// id, '-' may stand for a subfolder: "kde-foo.desktop" is also
// applications/kde/foo.desktop; a plain file comes before subfolders, shorter
// subfolder names before longer ones. The entry found first is returned even
// when it is Hidden, as it hides those of later folders. nullopt when no
// folder has it.
std::optional<DesktopEntry> FindDesktopEntry(const std::string& desktopFileId);

// Starts the entry's program on `path` (an absolute file path, bytes as the
// file system has them): ExpandExecLine, then StartProgram with the first
// argument as the program (looked up along PATH) and the others as its
// arguments, the path as its own bytes. Not waited for. False when the Exec
// line cannot be expanded or the program cannot be found or started.
bool StartDesktopEntry(const DesktopEntry& entry, const std::string& path);
