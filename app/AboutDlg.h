#pragma once
#include <QDialog>

// The version dialog: the application's icon, its name and version, OK.
class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent);
};
