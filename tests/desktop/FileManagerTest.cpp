// The file manager: the session bus's file manager service first, then the
// application for folders (never Sokuro itself), then xdg-open when the
// application it would start is not Sokuro; the folder is always one
// argument. With none of them, nothing starts and the caller is told.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "desktop/FileManager.h"
#include "tests/desktop/Recorder.h"
#include "tests/support/TempTree.h"

namespace {

// A stand-in for the desktop's file manager on the bus.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QStringList shown;
 public slots:
  void ShowFolders(const QStringList& uris, const QString&) { shown += uris; }
};

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables)
      if (const char* value = std::getenv(name)) m_saved[name] = value;
    MakeRecorder(m_tree, m_log, "bin/xdg-open");
    // What xdg-open would open folders with: a file manager, unless a test
    // says otherwise.
    XdgMimeAnswers("org.example.Files.desktop");
    setenv("PATH", (m_tree.Path("bin") + ":/usr/bin:/bin").c_str(), 1);
    // No bus, and no applications but those a test registers.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    setenv("XDG_CONFIG_HOME", m_tree.Path("config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", m_tree.Path("etc").c_str(), 1);
    setenv("XDG_DATA_HOME", m_tree.Path("home").c_str(), 1);
    setenv("XDG_DATA_DIRS", m_tree.Path("share").c_str(), 1);
  }
  void TearDown() override {
    if (m_bus.state() != QProcess::NotRunning) {
      m_bus.kill();
      m_bus.waitForFinished();
    }
    for (const char* name : kVariables) {
      const auto it = m_saved.find(name);
      if (it != m_saved.end()) setenv(name, it->second.c_str(), 1);
      else unsetenv(name);
    }
  }
  // A fake xdg-mime that prints `answer` (nothing when empty) and ends with
  // `status` when asked for the default application for folders.
  void XdgMimeAnswers(const std::string& answer, int status = 0) {
    const std::string script = m_tree.WriteFile(
        "bin/xdg-mime", "#!/bin/sh\n[ \"$*\" = 'query default inode/directory' ] || exit 9\n" +
                            (answer.empty() ? std::string() : "printf '%s\\n' '" + answer + "'\n") +
                            "exit " + std::to_string(status) + "\n");
    chmod(script.c_str(), 0755);
  }
  bool Exists(const std::string& file) { return QFile::exists(QString::fromStdString(file)); }
  bool WaitForLog(const std::string& log) {
    return QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(log)); }, 5000);
  }
  // A session bus of the test's own; its address, empty when none starts.
  QString StartBus() {
    m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000)) return {};
    const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
    setenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData(), 1);
    return address;
  }

  static constexpr const char* kVariables[] = {"PATH", "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME",
                                               "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
  std::map<std::string, std::string> m_saved;
  TempTree m_tree;
  std::string m_log = m_tree.Path("log.txt");
  QProcess m_bus;
};

TEST_F(FileManagerTest, FolderWithShellCharactersIsOneArgument) {
  const std::string folder = m_tree.MakeDir("-rf a b/'q' \"d\";$(touch ran)/日本語/");
  ASSERT_TRUE(OpenFolderInFileManager(folder));
  ASSERT_TRUE(WaitForLog(m_log));
  EXPECT_EQ(ReadLog(m_log), folder + "\n");
  EXPECT_FALSE(QFile::exists("ran"));
}

// xdg-open gets the path's own bytes, never a URL, whatever their encoding.
TEST_F(FileManagerTest, NonUtf8FolderGoesToXdgOpenAsItsBytes) {
  for (const std::string folder : {"/tmp/caf\xe9 x/",                    // Latin-1
                                   "/tmp/x/\x83\x65\x83\x58\x83\x67/"}) {  // テスト in CP932
    std::remove(m_log.c_str());
    ASSERT_TRUE(OpenFolderInFileManager(folder));
    ASSERT_TRUE(WaitForLog(m_log)) << folder;
    EXPECT_EQ(ReadLog(m_log), folder + "\n");
  }
}

// The application for folders is started with the path's own bytes, never
// a URL, whatever they are.
TEST_F(FileManagerTest, TheFolderApplicationGetsThePathsBytes) {
  const std::string filesLog = m_tree.Path("files.log");
  MakeRecorder(m_tree, filesLog, "apps/files");
  m_tree.WriteFile("share/applications/files.desktop",
                   "[Desktop Entry]\nType=Application\nName=Files\nExec=" + m_tree.Path("apps/files") +
                       " %U\nMimeType=inode/directory;\n");
  m_tree.WriteFile("share/applications/mimeinfo.cache", "[MIME Cache]\ninode/directory=files.desktop;\n");
  const std::string folder = m_tree.MakeDir("\x83\x65\x83\x58\x83\x67 ;$(x)/");
  ASSERT_TRUE(OpenFolderInFileManager(folder));
  ASSERT_TRUE(WaitForLog(filesLog));
  EXPECT_EQ(ReadLog(filesLog), folder + "\n");
  QTest::qWait(300);
  EXPECT_FALSE(Exists(m_log));
}

// When the only application for folders is Sokuro, or there is none, neither
// it nor xdg-open (which would start it, or nothing) is started: the caller
// hears that there is no file manager, once.
TEST_F(FileManagerTest, WithoutAFileManagerNothingStartsAndTheCallerIsTold) {
  const std::string sokuroLog = m_tree.Path("sokuro.log");
  MakeRecorder(m_tree, sokuroLog, "apps/sokuro");
  const std::string sokuroEntry = "[Desktop Entry]\nType=Application\nName=Sokuro\nExec=" +
                                  m_tree.Path("apps/sokuro") + " %f\n";
  // Chosen for folders by hand, under its own id and under another.
  m_tree.WriteFile("home/applications/sokuro.desktop", sokuroEntry);
  m_tree.WriteFile("home/applications/kanji.desktop", sokuroEntry);
  m_tree.WriteFile("config/mimeapps.list",
                   "[Default Applications]\ninode/directory=sokuro.desktop\n"
                   "[Added Associations]\ninode/directory=kanji.desktop;\n");
  const struct {
    const char* what;
    std::string answer;
    int status;
  } cases[] = {
      {"xdg-mime names Sokuro", "sokuro.desktop", 0},
      {"xdg-mime names an entry that runs Sokuro", "kanji.desktop", 0},
      {"xdg-mime names nothing", "", 0},
      {"xdg-mime fails", "org.example.Files.desktop", 4},
  };
  for (const auto& c : cases) {
    XdgMimeAnswers(c.answer, c.status);
    int told = 0;
    EXPECT_FALSE(OpenFolderInFileManager("/tmp/", [&] { ++told; })) << c.what;
    EXPECT_EQ(told, 1) << c.what;
  }
  QTest::qWait(300);
  EXPECT_FALSE(Exists(sokuroLog));
  EXPECT_FALSE(Exists(m_log));
}

TEST_F(FileManagerTest, WithoutXdgOpenNothingStarts) {
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(OpenFolderInFileManager("/tmp/"));
}

// Sokuro lists folders among its types, so that file managers offer "Open
// with Sokuro"; as the folder application it is passed over, or "フォルダーへ
// 行く" would start another Sokuro.
TEST_F(FileManagerTest, SokuroAsTheFolderApplicationIsPassedOver) {
  const std::string sokuroLog = m_tree.Path("sokuro.log");
  const std::string filesLog = m_tree.Path("files.log");
  MakeRecorder(m_tree, sokuroLog, "apps/sokuro");
  MakeRecorder(m_tree, filesLog, "apps/files");
  m_tree.WriteFile("home/applications/sokuro.desktop",
                   "[Desktop Entry]\nType=Application\nName=Sokuro\nExec=" + m_tree.Path("apps/sokuro") +
                       " %F\nMimeType=inode/directory;\n");
  m_tree.WriteFile("home/applications/files.desktop",
                   "[Desktop Entry]\nType=Application\nName=Files\nExec=" + m_tree.Path("apps/files") +
                       " %F\n");
  m_tree.WriteFile("config/mimeapps.list",
                   "[Default Applications]\ninode/directory=sokuro.desktop\n"
                   "[Added Associations]\ninode/directory=sokuro.desktop;files.desktop;\n");
  const std::string folder = m_tree.MakeDir("shown/");
  ASSERT_TRUE(OpenFolderInFileManager(folder));
  ASSERT_TRUE(WaitForLog(filesLog));
  EXPECT_EQ(ReadLog(filesLog), folder + "\n");
  QTest::qWait(300);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(sokuroLog)));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(m_log)));
}

// The desktop's file manager service shows the folder; nothing is started.
TEST_F(FileManagerTest, TheFileManagerServiceOnTheBusShowsTheFolder) {
  const QString address = StartBus();
  if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  QDBusConnection service = QDBusConnection::connectToBus(address, "file-manager");
  FakeFileManager manager;
  ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &manager,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
  ASSERT_TRUE(OpenFolderInFileManager("/tmp/caf\xe9 x/"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 5000));
  EXPECT_EQ(manager.shown, QStringList{"file:///tmp/caf%E9%20x/"});
  QTest::qWait(300);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(m_log)));
}

// A service that answers with an error and nothing after it: the caller is
// told then, from the event loop.
TEST_F(FileManagerTest, AFailingServiceWithoutAnythingElseTellsTheCaller) {
  const QString address = StartBus();
  if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  QDBusConnection service = QDBusConnection::connectToBus(address, "lone-file-manager");
  ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));  // no object behind it
  XdgMimeAnswers("sokuro.desktop");
  int told = 0;
  ASSERT_TRUE(OpenFolderInFileManager("/tmp/", [&] { ++told; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return told > 0; }, 5000));
  QTest::qWait(300);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(Exists(m_log));
}

// A service that answers with an error: the next way is taken.
TEST_F(FileManagerTest, AFailingServiceFallsBackToXdgOpen) {
  const QString address = StartBus();
  if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  QDBusConnection service = QDBusConnection::connectToBus(address, "broken-file-manager");
  ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));  // no object behind it
  ASSERT_TRUE(OpenFolderInFileManager("/tmp/"));
  ASSERT_TRUE(WaitForLog(m_log));
  EXPECT_EQ(ReadLog(m_log), "/tmp/\n");
}

}  // namespace

#include "FileManagerTest.moc"
