#include "desktop/TextEditor.h"

#include <QStandardPaths>

QString FindSimpleTextEditor() {
  // The editors of the common desktops first (GNOME, KDE, Xfce, Cinnamon,
  // MATE), then light ones found on smaller systems.
  static const char* const kEditors[] = {
      "gnome-text-editor", "gedit",  "kate", "kwrite", "mousepad", "xed", "pluma",
      "featherpad",        "leafpad"};
  for (const char* editor : kEditors) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(editor));
    if (!path.isEmpty()) return path;
  }
  return {};
}
