#include "desktop/FileManager.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include "desktop/DefaultApplication.h"
#include "desktop/ExecLine.h"
#include "desktop/ProgramLauncher.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
// Asking the bus whether the service is there: the bus answers at once; one
// that does not is not waited for long.
constexpr int kBusQueryMs = 1000;
constexpr int kShowFoldersMs = 10000;

QString FileUrl(const std::string& folder) {
  return QStringLiteral("file://") +
         QString::fromLatin1(QByteArray::fromStdString(folder).toPercentEncoding("/"));
}

bool IsUtf8(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(QByteArray::fromStdString(bytes));  // decodes on conversion
  return !utf8.hasError();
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

// Sokuro's own entry, which lists inode/directory for file managers' "Open with".
bool IsSokuro(const DesktopEntry& entry) {
  return entry.id == "sokuro.desktop" ||
         QFileInfo(QString::fromStdString(ExtractProgramPath(entry.exec))).fileName() ==
             QLatin1String("sokuro");
}

// Ways 2 and 3 of OpenFolderInFileManager.
bool OpenWithApplication(const std::string& folder) {
  if (const auto application = DefaultApplicationFor(QStringLiteral("inode/directory"),
                                                     ExecCheck::kExpandable,
                                                     ParentTypes::kNotAsked, IsSokuro))
    return StartDesktopEntry(*application, folder);
  std::string argument = IsUtf8(folder) ? folder : FileUrl(folder).toStdString();
  // A relative path that began with '-' would read as an option.
  if (argument.front() == '-') argument.insert(0, "./");
  return StartProgram("xdg-open", {argument});
}

}  // namespace

bool OpenFolderInFileManager(const std::string& folder) {
  if (folder.empty()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !BusHasFileManager(bus)) return OpenWithApplication(folder);
  QDBusMessage show = QDBusMessage::createMethodCall(
      kService, QStringLiteral("/org/freedesktop/FileManager1"), kService, QStringLiteral("ShowFolders"));
  show << QStringList{FileUrl(folder)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(show, kShowFoldersMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* call) {
    if (call->isError()) OpenWithApplication(folder);
    call->deleteLater();
  });
  return true;
}
