#include "desktop/FileManager.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include "desktop/ProgramLauncher.h"

bool OpenFolderInFileManager(const std::string& folder) {
  if (folder.empty()) return false;
  const QByteArray bytes = QByteArray::fromStdString(folder);
  // A UTF-8 path goes as it is; any other is handed over as a file URL with
  // its bytes percent-encoded, which names exactly those bytes.
  std::string argument = folder;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);  // decoding happens on conversion
  if (utf8.hasError()) argument = "file://" + bytes.toPercentEncoding("/").toStdString();
  // A relative path that began with '-' would read as an option.
  if (argument.front() == '-') argument.insert(0, "./");
  return StartProgram("xdg-open", {argument});
}
