#include "settings/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>

#include "settings/AtomicFile.h"
#include "settings/IniText.h"

namespace {

// How long Sync() waits for another process's lock on the file. A lock held
// longer belongs to a program that hangs; the write goes ahead without it
// rather than losing the user's changes.
constexpr int kLockWaitMs = 1000;

// The damaged copies kept, "<path>.damaged" to "<path>.damaged100".
constexpr int kMaxDamagedCopies = 100;

QString QtPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The file of the user's store in QSettings' native layout on this system.
std::string NativePath() {
  return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           u'/' + QLatin1String(CSettings::kOrganization) + u'/' +
                           QLatin1String(CSettings::kApplication) + QLatin1String(".conf"))
      .toStdString();
}

// A path that stands for a store but cannot be read as one; see Settings.h.
bool IsDamaged(const struct stat& st) {
  return !S_ISREG(st.st_mode) || st.st_size < 0 ||
         static_cast<std::size_t>(st.st_size) > CSettings::kMaxFileBytes;
}

// The parsed file; empty when there is none or it is damaged. Only a regular
// file is ever opened, and without waiting (O_NONBLOCK), so that a FIFO put
// there between the check and the open cannot make the reader wait.
CIniDocument ReadStore(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || IsDamaged(st)) return {};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {};
  std::string bytes;
  if (fstat(fd, &st) == 0 && !IsDamaged(st)) {
    bytes.resize(CSettings::kMaxFileBytes + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled > CSettings::kMaxFileBytes ? 0 : filled);  // grew past the limit
  }
  close(fd);
  return CIniDocument::Parse(bytes);
}

// The stored number; false unless `text` is a decimal number in int's range.
bool ParseInt(std::string_view text, int* value) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, 10);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool CSettings::ListSettings::AllListsEmpty() const {
  auto empty = [](const CScanEngine::ExtensionList& list) {
    return std::all_of(list.begin(), list.end(), [](const std::string& s) { return s.empty(); });
  };
  return empty(nList) && empty(yList) && empty(rList);
}

CSettings::CSettings() : CSettings(NativePath()) {}

CSettings::CSettings(const std::string& path) : m_path(path) { Refresh(); }

CSettings::~CSettings() { Sync(); }

std::string CSettings::FileName() const { return m_path; }

std::string CSettings::ListKey(std::string_view prefix, int slot) {
  return std::string(prefix) + std::to_string(slot);
}

bool CSettings::Stamp::operator==(const Stamp& o) const {
  auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
         same(modified, o.modified) && same(changed, o.changed);
}

CSettings::Stamp CSettings::StampOf(const std::string& path) {
  Stamp stamp;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified = st.st_mtim;
  stamp.changed = st.st_ctim;
  return stamp;
}

void CSettings::Refresh() const {
  // The stamp is taken first: a change while the file is read shows at the next call.
  const Stamp now = StampOf(m_path);
  if (m_stamp == now) return;
  m_stamp = now;
  m_document = ReadStore(m_path);
  for (const Change& change : m_pending) change(m_document);
}

int CSettings::ReadInt(std::string_view section, std::string_view name, int def) const {
  Refresh();
  const std::string* text = m_document.Find(section, name);
  if (!text) return def;
  const ini::Value value = ini::ReadValue(*text);
  int number = 0;
  return value.kind == ini::Value::kText && ParseInt(value.text, &number) ? number : def;
}

std::string CSettings::ReadString(std::string_view section, std::string_view name,
                                  const std::string& def) const {
  Refresh();
  const std::string* text = m_document.Find(section, name);
  if (!text) return def;
  ini::Value value = ini::ReadValue(*text);
  return value.kind == ini::Value::kText ? std::move(value.text) : def;
}

void CSettings::WriteInt(std::string_view section, std::string_view name, int value) {
  Record([section = std::string(section), name = std::string(name),
          text = std::to_string(value)](CIniDocument& document) { document.Set(section, name, text); });
}

void CSettings::WriteString(std::string_view section, std::string_view name,
                            const std::string& value) {
  Record([section = std::string(section), name = std::string(name),
          text = ini::WriteValue(value)](CIniDocument& document) { document.Set(section, name, text); });
}

void CSettings::DeleteSection(std::string_view section) {
  Record([section = std::string(section)](CIniDocument& document) { document.RemoveSection(section); });
}

void CSettings::DeleteRoot() {
  Record([](CIniDocument& document) { document.Clear(); });
}

void CSettings::Record(Change change) {
  PrepareWrite();  // when it fails, Sync() tries again
  change(m_document);
  m_pending.push_back(std::move(change));
  PostSync();
}

void CSettings::PostSync() {
  if (m_bSyncPosted || !QCoreApplication::instance()) return;
  if (!m_syncContext) m_syncContext = std::make_unique<QObject>();
  m_bSyncPosted = true;
  QTimer::singleShot(0, m_syncContext.get(), [this] {
    m_bSyncPosted = false;
    Sync();
  });
}

void CSettings::Sync() {
  if (m_pending.empty()) return;
  QDir().mkpath(QFileInfo(QtPath(m_path)).absolutePath());
  QLockFile lock(QtPath(m_path + ".lock"));
  lock.tryLock(kLockWaitMs);
  // The file may have been replaced since the last change. A damaged store
  // that stays in place is not written over: it would be lost.
  if (!PrepareWrite()) return;

  const Stamp before = StampOf(m_path);
  CIniDocument merged = ReadStore(m_path);
  for (const Change& change : m_pending) change(merged);
  const std::string text = merged.Serialize();
  if ((!before.exists && text.empty()) || atomic_file::ReplaceFile(m_path, text)) m_pending.clear();
  m_document = std::move(merged);
  m_stamp = m_pending.empty() ? StampOf(m_path) : before;
}

CSettings::ListSettings CSettings::ReadLists() const {
  ListSettings lists;
  for (int i = 0; i < kListSlots; ++i) {
    lists.nList[i] = ReadString(kSettings, ListKey(kExclusionListPrefix, i), "");
    lists.yList[i] = ReadString(kSettings, ListKey(kInclusionListPrefix, i), "");
    lists.rList[i] = ReadString(kSettings, ListKey(kRListPrefix, i), "");
  }
  lists.edType = ReadInt(kSettings, kEdType, kEdTypeDefault);
  lists.howSh = ReadInt(kSettings, kHowSh, kHowShDefault);
  lists.skipBinary = ReadInt(kOption, kSkipBinary, kSkipBinaryDefault);
  return lists;
}

CSettings::ListSettings CSettings::LoadLists() {
  ListSettings lists = ReadLists();
  if (!lists.AllListsEmpty()) return lists;

  lists.nList = CScanEngine::DefaultExclusionList();
  lists.yList = CScanEngine::DefaultInclusionList();
  lists.rList = CScanEngine::DefaultInclusionList();
  WriteInt(kSettings, kEdType, lists.edType);
  WriteInt(kSettings, kHowSh, lists.howSh);
  WriteInt(kOption, kSkipBinary, lists.skipBinary);
  // Slot by slot, each list in turn; the empty slots stay absent.
  for (const auto& [prefix, list] : {std::pair{kExclusionListPrefix, &lists.nList},
                                     std::pair{kInclusionListPrefix, &lists.yList},
                                     std::pair{kRListPrefix, &lists.rList}}) {
    for (int i = 0; i < kListSlots; ++i)
      if (!(*list)[i].empty()) WriteString(kSettings, ListKey(prefix, i), (*list)[i]);
  }
  return lists;
}

bool CSettings::PrepareWrite() {
  // A damaged store cannot be written over (a folder) or would be lost (a
  // file too large or unreadable); moved aside, it leaves the path free for
  // the next write.
  const std::string& path = m_path;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return true;  // the write decides
  if (!IsDamaged(st) && access(path.c_str(), R_OK) == 0) return true;
  for (int n = 1; n <= kMaxDamagedCopies; ++n) {
    const std::string aside = path + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
    if (atomic_file::RenameNoReplace(path, aside)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}
