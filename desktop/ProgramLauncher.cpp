#include "desktop/ProgramLauncher.h"

#include <QProcess>
#include <QStandardPaths>

bool StartProgram(const QString& program, const QStringList& arguments) {
  const QString path = program.contains('/') ? program : QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return false;
  // startDetached leaves no zombie behind and runs no shell.
  return QProcess::startDetached(path, arguments);
}
