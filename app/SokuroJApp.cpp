#include "app/SokuroJApp.h"

#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMessageBox>
#include <clocale>
#include <cstdlib>

#include "app/AboutDlg.h"
#include "engine/SokuroJDoc.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "res/Resource.h"
#include "settings/Settings.h"

CSokuroJApp* CSokuroJApp::s_pApp = nullptr;

CSokuroJApp::CSokuroJApp() : CSokuroJApp(std::make_unique<CSettings>()) {}

CSokuroJApp::CSokuroJApp(std::unique_ptr<CSettings> settings)
    : m_pSettings(std::move(settings)), m_idle([this](int count) { return OnIdle(count); }) {
  s_pApp = this;
  m_exitProcess = [](int code) { std::_Exit(code); };
}

CSokuroJApp::~CSokuroJApp() {
  m_idle.Stop();
  m_pMainFrame.reset();
  if (s_pApp == this) s_pApp = nullptr;
}

bool CSokuroJApp::InitInstance(const QStringList& arguments) {
  // The library's multibyte functions follow the user's locale (upper-casing
  // extensions beyond ASCII).
  std::setlocale(LC_ALL, "");
  m_recentFiles.Load(*m_pSettings);
  m_pMainFrame = std::make_unique<CMainFrame>(*this);

  // No argument: a new window. A folder: a new window scanning it. Anything
  // else: a document file.
  const QFileInfo argument(arguments.value(0));
  if (arguments.isEmpty() || argument.isDir()) {
    if (argument.isDir()) {
      m_strStartFolder = QFile::encodeName(argument.absoluteFilePath()).toStdString();
      if (m_strStartFolder.back() != '/') m_strStartFolder += '/';
    }
    OnFileNew();
    m_strStartFolder.clear();
  } else if (!OpenDocumentFile(arguments.first())) {
    return false;
  }
  m_pMainFrame->show();
  LoadSettings();
  m_idle.Start();
  return true;
}

void CSokuroJApp::BuildFolderRoots() {
  m_folderNodes.BuildFolderRoots(GetShellFolderPath("Desktop"), GetShellFolderPath("personal"));
}

std::string CSokuroJApp::GetShellFolderPath(const std::string& valueName) {
  QString path;
  if (valueName == "Desktop") {
    path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(path).isDir()) return {};
  } else if (valueName == "personal") {
    path = QDir::homePath();
  }
  return QFile::encodeName(path).toStdString();
}

int CSokuroJApp::ExitInstance(int exitCode) {
  m_recentFiles.Save(*m_pSettings);
  m_pSettings->Sync();
  return exitCode;
}

void CSokuroJApp::LoadSettings() {
  const CSettings::ListSettings lists = m_pSettings->LoadLists();
  m_nList = lists.nList;
  m_yList = lists.yList;
  m_rList = lists.rList;
  m_nEdType = lists.edType;
  m_nHowSh = lists.howSh;
}

bool CSokuroJApp::OnIdle(int count) {
  // The framework's own idle work: the frame's updates come first in a period,
  // and it wants no more time once they are done.
  const bool frameworkMore = count < 1;
  if (count == 0 && m_pMainFrame) m_pMainFrame->OnIdleUpdate();
  if (count == 10) PumpScans();
  return count != 20 ? true : frameworkMore;
}

bool CSokuroJApp::OnCmdMsg(int id, CCmdUI* ui) {
  switch (id) {
    case res::kIdAppAbout:
      if (!ui) OnAppAbout();
      return true;
    case res::kIdFileNew:
      if (!ui) OnFileNew();
      return true;
    case res::kIdFileOpen:
      if (!ui) OnFileOpen();
      return true;
    default:
      return false;
  }
}

void CSokuroJApp::OnAppAbout() {
  CAboutDlg dialog(m_pMainFrame.get());
  dialog.exec();
}

CChildFrame* CSokuroJApp::OnFileNew() {
  auto doc = std::make_unique<CSokuroJDoc>(*this);
  if (!doc->OnNewDocument()) return nullptr;
  return m_pMainFrame->AddChildFrame(std::move(doc));
}

QString CSokuroJApp::AskFileName(bool save, const QString& suggestion) {
  if (m_fileDialog) return m_fileDialog(save, suggestion);
  // The document type has no file filter: every file is listed.
  if (save) return QFileDialog::getSaveFileName(m_pMainFrame.get(), QString(), suggestion);
  return QFileDialog::getOpenFileName(m_pMainFrame.get());
}

void CSokuroJApp::OnFileOpen() {
  const QString path = AskFileName(false, QString());
  if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CSokuroJApp::OpenDocumentFile(const QString& path) {
  const std::string bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  auto doc = std::make_unique<CSokuroJDoc>(*this);
  if (!doc->OnOpenDocument(bytes)) {
    // The document leaves the engine's list before the box opens.
    doc.reset();
    QMessageBox::warning(m_pMainFrame.get(), "Sokuro",
                         QStringLiteral("%1 を開けません。\nSokuro の文書ではないか、読み込めません。")
                             .arg(path));
    return false;
  }
  doc->SetTitle(QFileInfo(path).fileName().toStdString());
  m_recentFiles.Add(bytes);
  m_pMainFrame->AddChildFrame(std::move(doc));
  return true;
}

void CSokuroJApp::SaveDocument(CSokuroJDoc& doc) {
  QString path = QFile::decodeName(QByteArray::fromStdString(doc.GetPathName()));
  if (path.isEmpty()) {
    path = AskFileName(true, "Pakopa");
    if (path.isEmpty()) return;
  }
  const std::string bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  if (!doc.OnSaveDocument(bytes)) {
    QMessageBox::warning(m_pMainFrame.get(), "Sokuro",
                         QStringLiteral("%1 に保存できません。").arg(path));
    return;
  }
  m_recentFiles.Add(bytes);
}
