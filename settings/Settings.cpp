#include "settings/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/Utf8.h"

namespace {

QString Key(std::string_view section, std::string_view name) {
  return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) + u'/' +
         QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString Group(std::string_view section) {
  return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size()));
}

// A value written in this process and not yet re-read keeps its C++ type; one
// read from the file is text. Both forms count.
bool IsNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return true;
    default:
      return false;
  }
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The file of the user's store in QSettings's native format on this system.
std::string NativePath() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
          QLatin1String(CSettings::kOrganization) + u'/' + QLatin1String(CSettings::kApplication) +
          QLatin1String(".conf"))
      .toStdString();
}

// A FIFO, socket or device (or a link to one): QSettings would open it, and
// wait for a writer for ever on a FIFO.
bool IsSpecialFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

bool CSettings::ListSettings::AllListsEmpty() const {
  auto empty = [](const CScanEngine::ExtensionList& list) {
    return std::all_of(list.begin(), list.end(), [](const std::string& s) { return s.empty(); });
  };
  return empty(nList) && empty(yList) && empty(rList);
}

CSettings::CSettings() : m_path(NativePath()), m_bNative(true) { Open(); }

CSettings::CSettings(const std::string& path) : m_path(path) { Open(); }

void CSettings::Open() {
  // A special file is never handed to QSettings: until the first change the
  // store is empty and unnamed (it reads as the defaults and writes nothing);
  // the first change moves the file aside, as for a folder (PrepareWrite).
  m_bSpecialFile = IsSpecialFile(m_path);
  if (m_bSpecialFile)
    m_settings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
  else if (m_bNative)
    m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             kOrganization, kApplication);
  else
    m_settings = std::make_unique<QSettings>(QString::fromStdString(m_path), QSettings::IniFormat);
  // Only the application's own file, as the desktop program only ever had its
  // own key: no organization-wide or system-wide file is consulted, so that
  // DeleteRoot leaves nothing behind that would still be read.
  m_settings->setFallbacksEnabled(false);
}

CSettings::~CSettings() = default;

std::string CSettings::FileName() const { return m_path; }

std::string CSettings::ListKey(std::string_view prefix, int slot) {
  return std::string(prefix) + std::to_string(slot);
}

int CSettings::ReadInt(std::string_view section, std::string_view name, int def) const {
  const QVariant value = m_settings->value(Key(section, name));
  bool ok = false;
  qlonglong number = 0;
  if (value.typeId() == QMetaType::QString)
    number = value.toString().toLongLong(&ok, 10);
  else if (IsNumber(value))
    number = value.toLongLong(&ok);
  if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
    return def;
  return static_cast<int>(number);
}

std::string CSettings::ReadString(std::string_view section, std::string_view name,
                                  const std::string& def) const {
  const QVariant value = m_settings->value(Key(section, name));
  if (value.typeId() != QMetaType::QString && !IsNumber(value)) return def;
  return value.toString().toStdString();
}

void CSettings::WriteInt(std::string_view section, std::string_view name, int value) {
  PrepareWrite();
  m_settings->setValue(Key(section, name), value);
}

void CSettings::WriteString(std::string_view section, std::string_view name,
                            const std::string& value) {
  PrepareWrite();
  if (!utf8::IsValid(value)) {
    // QString would replace the invalid bytes and a different path would be
    // stored; no value is better than a wrong one.
    m_settings->remove(Key(section, name));
    return;
  }
  m_settings->setValue(Key(section, name), QString::fromStdString(value));
}

void CSettings::DeleteSection(std::string_view section) {
  PrepareWrite();
  m_settings->remove(Group(section));
}

void CSettings::DeleteRoot() {
  PrepareWrite();
  m_settings->clear();
}

void CSettings::Sync() { m_settings->sync(); }

CSettings::ListSettings CSettings::ReadLists() const {
  ListSettings lists;
  for (int i = 0; i < kListSlots; ++i) {
    lists.nList[i] = ReadString(kSettings, ListKey(kExclusionListPrefix, i), "");
    lists.yList[i] = ReadString(kSettings, ListKey(kInclusionListPrefix, i), "");
    lists.rList[i] = ReadString(kSettings, ListKey(kRListPrefix, i), "");
  }
  lists.edType = ReadInt(kSettings, kEdType, kEdTypeDefault);
  lists.howSh = ReadInt(kSettings, kHowSh, kHowShDefault);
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
  // Slot by slot, each list in turn; the empty slots stay absent.
  for (const auto& [prefix, list] : {std::pair{kExclusionListPrefix, &lists.nList},
                                     std::pair{kInclusionListPrefix, &lists.yList},
                                     std::pair{kRListPrefix, &lists.rList}}) {
    for (int i = 0; i < kListSlots; ++i)
      if (!(*list)[i].empty()) WriteString(kSettings, ListKey(prefix, i), (*list)[i]);
  }
  return lists;
}

void CSettings::PrepareWrite() {
  // QSettings reads a folder or an unreadable file as an empty store but then
  // will not write over it, so every later change would be lost. Renaming it
  // lets the next sync create a fresh file; QSettings notices that the file
  // changed and starts from what is there (nothing).
  const std::string& path = m_path;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0) return;
  for (int n = 1; n <= 100; ++n) {
    std::string aside = path + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
    if (Exists(aside)) continue;
    std::rename(path.c_str(), aside.c_str());
    break;
  }
  // A store that stood in for a special file now opens the real path, which
  // is free (or still taken, and then read as QSettings reads it).
  if (m_bSpecialFile) Open();
}
