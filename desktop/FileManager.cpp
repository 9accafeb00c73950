#include "desktop/FileManager.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "desktop/DefaultApplication.h"
#include "desktop/DesktopEntry.h"
#include "desktop/ExecLine.h"
#include "desktop/ProgramLauncher.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
// Asking the bus whether the service is there: the bus answers at once; one
// that does not is not waited for long.
constexpr int kBusQueryMs = 1000;
constexpr int kShowFoldersMs = 10000;
constexpr int kXdgMimeMs = 3000;

QString FileUrl(const std::string& folder) {
  return QStringLiteral("file://") +
         QString::fromLatin1(QByteArray::fromStdString(folder).toPercentEncoding("/"));
}

// Whether the bus has the file manager service or can start it.
bool BusHasFileManager(QDBusConnection& bus) {
  const QString busService = QStringLiteral("org.freedesktop.DBus");
  auto ask = [&](const QString& method) {
    return QDBusMessage::createMethodCall(busService, QStringLiteral("/org/freedesktop/DBus"),
                                          busService, method);
  };
  QDBusMessage owner = ask(QStringLiteral("NameHasOwner"));
  owner << kService;
  const QDBusMessage hasOwner = bus.call(owner, QDBus::Block, kBusQueryMs);
  if (hasOwner.type() == QDBusMessage::ReplyMessage && hasOwner.arguments().value(0).toBool())
    return true;
  const QDBusMessage activatable = bus.call(ask(QStringLiteral("ListActivatableNames")), QDBus::Block, kBusQueryMs);
  return activatable.type() == QDBusMessage::ReplyMessage &&
         activatable.arguments().value(0).toStringList().contains(kService);
}

// Sokuro's own entry: never the file manager, whatever the desktop says.
bool IsSokuro(const DesktopEntry& entry) {
  return entry.id == "sokuro.desktop" ||
         QFileInfo(QString::fromStdString(ExtractProgramPath(entry.exec))).fileName() ==
             QLatin1String("sokuro");
}

// Whether `xdg-mime query default inode/directory` names an application that
// is not Sokuro: the one xdg-open would start on a folder. The query is a
// short script; one that hangs is not waited for long.
bool XdgOpenHasAFileManager() {
  QProcess query;
  query.setStandardInputFile(QProcess::nullDevice());
  query.setStandardErrorFile(QProcess::nullDevice());
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
  if (!query.waitForFinished(kXdgMimeMs)) {
    query.kill();
    query.waitForFinished(kXdgMimeMs);
    return false;
  }
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return false;
  const std::string id =
      QString::fromUtf8(query.readAllStandardOutput()).section('\n', 0, 0).trimmed().toStdString();
  if (id.empty() || id == "sokuro.desktop") return false;
  const auto entry = FindDesktopEntry(id);
  return !entry || !IsSokuro(*entry);
}

// Ways 2 and 3 of OpenFolderInFileManager; false when neither started anything.
bool OpenWithoutTheBus(const std::string& folder) {
  if (const auto application = DefaultApplicationFor(QStringLiteral("inode/directory"),
                                                     ExecCheck::kExpandable,
                                                     ParentTypes::kNotAsked, IsSokuro)) {
    if (StartDesktopEntry(*application, folder)) return true;
  }
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() ||
      !XdgOpenHasAFileManager())
    return false;
  // The folder's own bytes, as every program started with a path gets them,
  // whatever its encoding (xdg-open hands a path on as it came).
  std::string argument = folder;
  // A relative path that began with '-' would read as an option.
  if (argument.front() == '-') argument.insert(0, "./");
  return StartProgram("xdg-open", {argument});
}

}  // namespace

// Going to a folder starts the desktop's file manager on it. Which one is the
// desktop's to say, asked in the order its own programs ask: the bus's file
// manager service (what GNOME, KDE, Xfce and Cinnamon answer with), then the
// application registered for folders, then xdg-open. Sokuro registers itself
// for no folder type, but a user may choose it for folders, and a desktop with
// no file manager at all has no other: each time, the chain passes it over
// and, when nothing else is left, the caller tells the user that no file
// manager is installed instead of starting another Sokuro.
bool OpenFolderInFileManager(const std::string& folder,
                             const std::function<void()>& noFileManager) {
  auto withoutTheBus = [&folder, &noFileManager] {
    if (OpenWithoutTheBus(folder)) return true;
    if (noFileManager) noFileManager();
    return false;
  };
  if (folder.empty()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !BusHasFileManager(bus)) return withoutTheBus();
  QDBusMessage show = QDBusMessage::createMethodCall(
      kService, QStringLiteral("/org/freedesktop/FileManager1"), kService, QStringLiteral("ShowFolders"));
  show << QStringList{FileUrl(folder)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(show, kShowFoldersMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                   [folder, noFileManager](QDBusPendingCallWatcher* call) {
                     if (call->isError() && !OpenWithoutTheBus(folder) && noFileManager)
                       noFileManager();
                     call->deleteLater();
                   });
  return true;
}
