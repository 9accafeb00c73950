#include "desktop/FileManager.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include "desktop/ProgramLauncher.h"

bool OpenFolderInFileManager(const std::string& folder) {
  if (folder.empty()) return false;
  const QByteArray bytes = QByteArray::fromStdString(folder);
  QString argument;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);
  if (!utf8.hasError()) {
    argument = decoded;
  } else {
    argument = QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
  }
  // A relative path that began with '-' would read as an option.
  if (argument.startsWith('-')) argument.prepend(QStringLiteral("./"));
  return StartProgram(QStringLiteral("xdg-open"), {argument});
}
