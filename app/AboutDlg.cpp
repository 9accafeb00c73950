/*
 * Builds the version box entirely in its constructor: the dialog owns its widgets and deletes
 * them, and OK closes it through accept().
 */
#include "app/AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "res/Resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(res::kIddAboutBox));
  setWindowTitle("Pakopa");
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(":/res/icons/app.svg").pixmap(32, 32));
  icon->setAccessibleName("Sokuro");
  auto* text = new QLabel("Sokuro V 0.21", this);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  // Stretch 1 gives the text the spare width, so the icon stays at the left edge.
  top->addWidget(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}
