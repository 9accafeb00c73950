#include "app/SokuroJApp.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/AboutDlg.h"
#include "desktop/DefaultApplication.h"
#include "desktop/ExecLine.h"
#include "desktop/ProgramLauncher.h"
#include "desktop/TextEditor.h"
#include "engine/ResultsTree.h"
#include "engine/SokuroJDoc.h"
#include "engine/View.h"
#include "folders/FvFile.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "platform/ShownPath.h"
#include "res/Resource.h"
#include "settings/Settings.h"

namespace {

// `path` made absolute from the current folder, with "." and ".." and
// doubled slashes taken out as written (links are not followed); the bytes
// are kept as they are. Empty for an empty path.
std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

CSokuroJApp* CSokuroJApp::s_pApp = nullptr;

CSokuroJApp::CSokuroJApp() : CSokuroJApp(std::make_unique<CSettings>()) {}

CSokuroJApp::CSokuroJApp(std::unique_ptr<CSettings> settings)
    : m_pSettings(std::move(settings)),
      m_idle([this](int count) { return OnIdle(count); }, [this] { return ScanWorkPending(); }) {
  s_pApp = this;
  m_exitProcess = [](int code) { std::_Exit(code); };
  // Files are read and folders listed by reader threads ahead of the pump;
  // the window never waits for them. A step whose data has not come is put
  // off, and when data the pump waited for comes, the readers signal this
  // descriptor, which starts an idle period.
  SetReadAhead(kReadAheadThreads, false);
  m_pReadAheadSignal =
      std::make_unique<QSocketNotifier>(ReadAheadSignal(), QSocketNotifier::Read);
  QObject::connect(m_pReadAheadSignal.get(), &QSocketNotifier::activated, [this] {
    ClearReadAheadSignal();
    m_idle.Wake();
  });
  // The folder tree's listings come the same way, from readers of its own.
  m_pFolderSignal =
      std::make_unique<QSocketNotifier>(m_folderNodes.ListingSignal(), QSocketNotifier::Read);
  QObject::connect(m_pFolderSignal.get(), &QSocketNotifier::activated, [this] {
    m_folderNodes.ClearListingSignal();
    TakeFolderListings();
  });
}

CSokuroJApp::~CSokuroJApp() {
  m_idle.Stop();
  m_pReadAheadSignal.reset();
  m_pFolderSignal.reset();
  m_pMainFrame.reset();
  if (s_pApp == this) s_pApp = nullptr;
}

void CSokuroJApp::InstallQtTranslation() {
  // Every text of the program is Japanese whatever the desktop's language, so
  // the buttons Qt labels itself ("はい", "いいえ", "キャンセル" in message
  // boxes, the file dialog's texts) are Japanese too. Without Qt's translations
  // installed (Debian: qt6-translations-l10n) they stay English.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  QCoreApplication::installTranslator(translator.get());
  m_pQtTranslator = std::move(translator);  // removes itself from the application when deleted
}

bool CSokuroJApp::InitInstance(const std::vector<std::string>& arguments) {
  // The library's multibyte functions follow the user's locale (upper-casing
  // extensions beyond ASCII).
  std::setlocale(LC_ALL, "");
  InstallQtTranslation();
  m_recentFiles.Load(*m_pSettings);
  m_pMainFrame = std::make_unique<CMainFrame>(*this);

  // No argument: a new window. A folder: a new window scanning it. Anything
  // else: a document file. The argument is the path's own bytes, made
  // absolute from the current folder.
  const std::string path = AbsolutePath(arguments.empty() ? std::string() : arguments.front());
  struct stat st {};
  const bool folder = !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (path.empty() || folder) {
    if (folder) {
      m_strStartFolder = path;
      if (m_strStartFolder.back() != '/') m_strStartFolder += '/';
    }
    OnFileNew();
    m_strStartFolder.clear();
  } else if (!OpenDocumentFile(path)) {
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

void CSokuroJApp::AwaitFolderListing(const CFolderNode& node,
                                     std::chrono::steady_clock::time_point deadline) {
  // Taken whether or not it came: the wait may have swallowed the signal of
  // other listings that did.
  m_folderNodes.WaitForListing(&node, deadline);
  TakeFolderListings();
}

void CSokuroJApp::TakeFolderListings() {
  if (m_folderNodes.TakeListings().empty() || m_bFolderNoticeDue || !m_pMainFrame) return;
  // Told from the event loop, not from inside whatever view asked: a view is
  // never in the middle of its own pass when it hears of listings.
  m_bFolderNoticeDue = true;
  QTimer::singleShot(0, m_pMainFrame.get(), [this] {
    m_bFolderNoticeDue = false;
    for (CChildFrame* child : m_pMainFrame->ChildFrames())
      if (FvFile* view = child->FileView()) view->OnFoldersListed();
  });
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
  m_bSkipBinary = lists.skipBinary != 0;
}

bool CSokuroJApp::OnIdle(int count) {
  // The framework's own idle work: the frame's updates come first in a period,
  // and it wants no more time once they are done.
  const bool frameworkMore = count < 1;
  if (count == 0 && m_pMainFrame) m_pMainFrame->OnIdleUpdate();
  // A listing queued behind readers stuck on a share that went away gets a
  // reader of its own (the clock's tick brings a period once a second).
  if (count == 0) m_folderNodes.Poke();
  if (count == 10) {
    // A slice of the scans: pump calls, each advancing every scanning window
    // by one entry, until the queues are empty or the slice's time is spent.
    // Events wait no longer than that (plus one file or folder) for their turn.
    PumpScansFor(kScanSlice);
    // The message pane follows the pump at once, so that "end" appears as
    // soon as the last scan is done rather than at the next period.
    if (m_pMainFrame) m_pMainFrame->OnPumpUpdate();
  }
  return count != 20 ? true : frameworkMore;
}

bool CSokuroJApp::ScanWorkPending() const {
  // A document that can step, or a pump call that handled the last entry: the
  // call after it tells the message pane that every scan is done. Waiting
  // for the disk is no work: the read-ahead's signal ends the wait.
  return CanStep() || (!m_strCurrentFile.empty() && !HasQueuedEntries());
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
    case res::kIdExpandAll:
    case res::kIdCollapseAll:
      if (ui)
        ui->Enable(OnUpdateExpandAll());
      else if (id == res::kIdExpandAll)
        OnExpandAll();
      else
        OnCollapseAll();
      return true;
    default:
      return false;
  }
}

namespace {

// Every results view of every open document, in the documents' order.
template <typename Visit>
void ForEachResultsTree(const std::vector<CDocument*>& documents, Visit visit) {
  for (CDocument* doc : documents) {
    if (!dynamic_cast<CSokuroJDoc*>(doc)) continue;
    for (CView* view : doc->Views())
      if (auto* tree = dynamic_cast<CResultsTree*>(view)) {
        if (!visit(*tree)) return;
      }
  }
}

}  // namespace

void CSokuroJApp::OnExpandAll() {
  ForEachResultsTree(Documents(), [](CResultsTree& tree) {
    tree.ExpandAll();
    tree.RepaintNow();
    return true;
  });
}

void CSokuroJApp::OnCollapseAll() {
  ForEachResultsTree(Documents(), [](CResultsTree& tree) {
    tree.CollapseAll();
    tree.RepaintNow();
    return true;
  });
}

bool CSokuroJApp::OnUpdateExpandAll() const {
  bool any = false;
  ForEachResultsTree(Documents(), [&any](CResultsTree& tree) {
    any = tree.TreeItemCount() > 0;
    return !any;
  });
  return any;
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
  return OpenDocumentFile(QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString());
}

bool CSokuroJApp::OpenDocumentFile(const std::string& bytes) {
  auto doc = std::make_unique<CSokuroJDoc>(*this);
  if (!doc->OnOpenDocument(bytes)) {
    // The document leaves the engine's list before the box opens.
    doc.reset();
    QMessageBox::warning(m_pMainFrame.get(), "Sokuro",
                         QStringLiteral("%1 を開けません。\nSokuro の文書ファイルでないか、読み込めないファイルです。")
                             .arg(QString::fromStdString(ShownPath(bytes))));
    return false;
  }
  doc->SetTitle(bytes.substr(bytes.rfind('/') + 1));
  m_recentFiles.Add(bytes);
  m_pMainFrame->AddChildFrame(std::move(doc));
  return true;
}

void CSokuroJApp::SaveDocument(CSokuroJDoc& doc) {
  // A document that has a file keeps its bytes; only a new name goes through
  // the file dialog's text.
  std::string bytes = doc.GetPathName();
  if (bytes.empty()) {
    const QString path = AskFileName(true, "Pakopa");
    if (path.isEmpty()) return;
    bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  }
  if (!doc.OnSaveDocument(bytes)) {
    QMessageBox::warning(m_pMainFrame.get(), "Sokuro",
                         QStringLiteral("%1 に保存できません。").arg(QString::fromStdString(ShownPath(bytes))));
    return;
  }
  m_recentFiles.Add(bytes);
}

std::string CSokuroJApp::ExtractProgramPath(const std::string& command) {
  return ::ExtractProgramPath(command);
}

std::string CSokuroJApp::FindAssociatedProgram(const std::string& extension) {
  const auto entry = DefaultApplicationFor(MimeTypeForFile(QString::fromStdString("file" + extension)));
  return entry ? ExtractProgramPath(entry->exec) : std::string();
}

void CSokuroJApp::OpenInEditor(const std::string& path) {
  if (path.empty()) return;
  const QString file = QFile::decodeName(QByteArray::fromStdString(path));
  // The editor: the simple text editor (1017), the program named in "eName"
  // (1019), or the desktop's application for text files (1018); the simple
  // editor whenever the choice names nothing.
  std::optional<DesktopEntry> textApplication;
  std::string editor;
  if (m_nEdType == CSettings::kEdTypeNamed) {
    editor = m_pSettings->ReadString(CSettings::kSettings, CSettings::kEName, "");
  } else if (m_nEdType != CSettings::kEdTypeNotepad) {
    // One lookup: the entry is started, its program only tells whether it is usable.
    textApplication = DefaultApplicationFor(MimeTypeForFile("file.TXT"));
    if (textApplication && ExtractProgramPath(textApplication->exec).empty()) textApplication.reset();
  }
  if (editor.empty() && !textApplication) editor = FindSimpleTextEditor().toStdString();

  const std::string extension = ExtensionOf(path, 1);
  for (const std::string& entry : m_rList) {
    const bool decides = extension.empty() ? entry == kNoExtension : entry == extension;
    if (!decides) continue;
    // A program that cannot be started is simply not started.
    if (textApplication)
      StartDesktopEntry(*textApplication, path);
    else if (!editor.empty())
      StartProgram(editor, {path});
    return;
  }
  // Not on the editor list: the desktop's application for the file's type.
  // None: nothing opens and nothing is shown.
  const auto application = DefaultApplicationFor(MimeTypeForFile(file));
  if (application && !StartDesktopEntry(*application, path)) {
    QMessageBox::warning(m_pMainFrame.get(), "Sokuro",
                         QStringLiteral("%1 を開けませんでした。\n%2 を起動できません。")
                             .arg(QString::fromStdString(ShownPath(path)),
                                  QString::fromStdString(application->name)));
  }
}
