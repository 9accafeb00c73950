#pragma once
// The stored settings of the desktop program, also read by sokuro-scan.
//
// An INI file in QSettings' native layout for the organization "Tarn Mill" and
// the application "SokuroJ": $XDG_CONFIG_HOME/Tarn Mill/SokuroJ.conf
// (~/.config/... when the variable is unset). Values are numbers and strings
// in named sections. The file is read and written here, not by QSettings:
// QSettings would parse typed values ("@Variant(...)") that a crafted file can
// use to exhaust the program, and turns text that is not UTF-8 into U+FFFD.
// Here every value is bytes: it round-trips byte for byte, a value of another
// form reads as absent and is written back as it was, and so is every value
// the program did not change (IniDocument.h, IniText.h).
//
// Every read sees the file as it is now: when it has changed since it was
// last read (another instance, an edit by hand), it is read again, with the
// changes not yet written applied on top.
//
// Changes apply at once in memory and reach the file at the next Sync(), which
// the event loop runs soon after a change (as QSettings does), and at the
// latest when the store is destroyed. Sync() reads the file again and applies
// the changes to what it holds now, so that another instance's changes stay,
// then replaces it in one step (a new file renamed over it) under the lock
// file "<path>.lock" that QSettings uses too.
//
// A failed write leaves the previous file; nothing is reported. The file is
// replaced only by a complete one: the new text goes to a temporary file in
// the same folder, and each step (create, write, fsync, close) is checked
// before the rename, because a full disk or a quota can show at any of them
// and an empty or half-written file renamed over the old one would lose every
// setting (AtomicFile.h). On a failure the temporary file is removed, the old
// file stays byte for byte, and the changes stay pending in memory: they are
// read back for the rest of the run and written by the next Sync() that
// succeeds (the next change, or the end of the program, tries again). The lock
// file is QLockFile's, which removes it again when it cannot be written whole;
// without the lock the write goes ahead. So a read-only or full home folder
// costs only the changes of this run: the program runs as usual with them in
// memory, and no file on disk is lost, cut short or left behind.
//
// Damaged stores read as defaults and are repaired by the next write:
// - Lines that are neither sections nor keys (binary garbage, a truncated
//   line) are skipped; the values that did parse are read, and the next write
//   leaves them out.
// - A path that is not a regular file (a folder, a FIFO, socket or device), a
//   file that cannot be read, or one larger than kMaxFileBytes reads as an
//   empty store and is never opened or read whole. Before the first change it
//   is renamed to "<path>.damaged" ("<path>.damaged2" ... when that name is
//   taken), so that the write creates a fresh file while the old one is kept,
//   not deleted. A store that is only read (sokuro-scan) leaves it as it is.
//   The move never takes the name of another file; when it fails (a full or
//   read-only folder), the damaged store stays where it is and nothing is
//   written over it until a later Sync() can move it.
// - A readable file that cannot be written (read-only) is left alone: its
//   values are read, changes stay in memory and are lost.

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScanEngine.h"
#include "settings/IniDocument.h"

class QObject;

class CSettings {
 public:
  // Where the store lives.
  static constexpr const char* kOrganization = "Tarn Mill";
  static constexpr const char* kApplication = "SokuroJ";
  // A larger file is not read: the program's own file is a few kilobytes.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

  // Sections.
  static constexpr std::string_view kSettings = "Settings";
  static constexpr std::string_view kCView = "CView";
  static constexpr std::string_view kCfView = "CfView";  // never written; only deleted
  static constexpr std::string_view kRecentFileList = "Recent File List";

  // "Settings": the extension lists, slot i under prefix + i ("nList0".."nList9").
  static constexpr std::string_view kExclusionListPrefix = "nList";
  static constexpr std::string_view kInclusionListPrefix = "yList";
  static constexpr std::string_view kRListPrefix = "rList";  // a third list, kept with the others
  static constexpr int kListSlots = CScanEngine::kListSize;

  // "Settings": which editor opens a file.
  static constexpr std::string_view kEdType = "EdType";
  static constexpr int kEdTypeNotepad = 1017;
  static constexpr int kEdTypeAssociated = 1018;  // the application associated with the file
  static constexpr int kEdTypeNamed = 1019;       // the editor named in "eName"
  static constexpr int kEdTypeDefault = kEdTypeNotepad;
  static constexpr std::string_view kEName = "eName";  // default ""

  // "Settings": the filter mode (exclusion or inclusion list).
  static constexpr std::string_view kHowSh = "HowSh";
  static constexpr int kHowShExclude = CScanEngine::kHowShExclude;  // 1026
  static constexpr int kHowShInclude = CScanEngine::kHowShInclude;  // 1027
  static constexpr int kHowShDefault = kHowShExclude;

  // "Option": whether files of binary formats (programs, images, compressed
  // data, ...) are left out of scans: 1 (the default) leaves them out, 0
  // reads them. Programs and libraries have no telling extension here, so the
  // extension lists cannot leave them out as they do EXE and DLL files.
  static constexpr std::string_view kOption = "Option";
  static constexpr std::string_view kSkipBinary = "SkipBinary";
  static constexpr int kSkipBinaryDefault = 1;

  // "CView": the main window's place and size, the splitter and the last folder.
  static constexpr std::string_view kCVx = "CVx";
  static constexpr std::string_view kCVy = "CVy";
  static constexpr std::string_view kCVw = "CVw";
  static constexpr std::string_view kCVh = "CVh";
  static constexpr std::string_view kSpW = "SpW";
  static constexpr std::string_view kStDir = "stDir";  // default ""
  static constexpr int kCVxDefault = 0;
  static constexpr int kCVyDefault = 0;
  static constexpr int kCVwDefault = 500;
  static constexpr int kCVhDefault = 320;
  static constexpr int kSpWDefault = 200;
  static constexpr int kMinSplitterWidth = 50;  // a stored SpW below it is used as it

  // "Recent File List": "File1".."File4".
  static constexpr std::string_view kRecentFilePrefix = "File";
  static constexpr int kRecentFileCount = 4;

  // The extension lists and the two modes stored with them.
  struct ListSettings {
    CScanEngine::ExtensionList nList;  // exclusion list
    CScanEngine::ExtensionList yList;  // inclusion list
    CScanEngine::ExtensionList rList;
    int edType = kEdTypeDefault;
    int howSh = kHowShDefault;
    int skipBinary = kSkipBinaryDefault;

    // True when all 30 list strings are empty.
    bool AllListsEmpty() const;
  };

  // The user's store (native format, organization and application above).
  CSettings();
  // An INI file at `path`, for tests and tools.
  explicit CSettings(const std::string& path);
  ~CSettings();  // writes pending changes
  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;

  // The file behind the store.
  std::string FileName() const;

  // "nList" and 3 give "nList3".
  static std::string ListKey(std::string_view prefix, int slot);

  // The stored number, or `def` when the value is absent or not a decimal
  // number in int's range.
  int ReadInt(std::string_view section, std::string_view name, int def) const;
  // The stored text, byte for byte, or `def` when the value is absent or not
  // text (a list or a typed value such as "@ByteArray(...)").
  std::string ReadString(std::string_view section, std::string_view name,
                         const std::string& def) const;

  void WriteInt(std::string_view section, std::string_view name, int value);
  // Any bytes; an empty string is stored as an empty value.
  void WriteString(std::string_view section, std::string_view name, const std::string& value);

  void DeleteSection(std::string_view section);
  // Removes every value of the application.
  void DeleteRoot();
  // Writes pending changes to the file now; see the top of this file.
  void Sync();

  // The lists as stored ("" for absent slots), with EdType, HowSh and
  // SkipBinary (their defaults when absent). Writes nothing.
  ListSettings ReadLists() const;
  // The desktop program's start-up rule: the stored lists, unless all 30 list
  // strings are empty; then EdType, HowSh and SkipBinary are written back as read, the
  // default lists are written (exclusion EXE, DLL, BMP; inclusion and rList
  // [NULL], LOG, TXT) and returned.
  ListSettings LoadLists();

 private:
  using Change = std::function<void(CIniDocument&)>;

  // What tells one state of the file from another.
  struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& other) const;
  };
  static Stamp StampOf(const std::string& path);

  // Reads the file again when it is not the one last read.
  void Refresh() const;
  // Applies `change` in memory and keeps it for the next Sync().
  void Record(Change change);
  // Moves a damaged store aside before a change; see the top of this file.
  // False when a damaged store is still in the way.
  bool PrepareWrite();
  // Asks the event loop, when there is one, for a Sync() soon.
  void PostSync();

  std::string m_path;
  mutable CIniDocument m_document;  // the file as last read, with the changes since
  mutable Stamp m_stamp;            // the file as last read or written
  std::vector<Change> m_pending;    // the changes not yet in the file
  std::unique_ptr<QObject> m_syncContext;
  bool m_bSyncPosted = false;
};
