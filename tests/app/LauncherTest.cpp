// Opening files and the manual with outside programs: fake programs on PATH
// and a private desktop file-type database record what they are given.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>
#include <map>

#include "frames/MainFrame.h"
#include "res/Resource.h"
#include "tests/app/AppFixture.h"
#include "tests/desktop/Recorder.h"

namespace {

class LauncherTest : public AppFixture {
 protected:
  void SetUp() override {
    for (const char* name : kVariables)
      if (const char* value = std::getenv(name)) m_saved[name] = value;
    // Programs: the simple text editor first on PATH; the shell's tools after.
    MakeRecorder(m_env, m_env.Path("editor.log"), "bin/gnome-text-editor");
    MakeRecorder(m_env, m_env.Path("named.log"), "bin/named-editor");
    MakeRecorder(m_env, m_env.Path("text-app.log"), "apps/text app");
    MakeRecorder(m_env, m_env.Path("csv-app.log"), "apps/csv-app");
    MakeRecorder(m_env, m_env.Path("browser.log"), "apps/browser");
    setenv("PATH", (m_env.Path("bin") + ":/usr/bin:/bin").c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_env.Path("config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", m_env.Path("etc").c_str(), 1);
    setenv("XDG_DATA_HOME", m_env.Path("home").c_str(), 1);
    setenv("XDG_DATA_DIRS", m_env.Path("share").c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "", 1);
    m_env.Symlink("/usr/share/mime", "share/mime");
    AppFixture::SetUp();
  }
  void TearDown() override {
    AppFixture::TearDown();
    for (const char* name : kVariables) {
      const auto it = m_saved.find(name);
      if (it != m_saved.end()) setenv(name, it->second.c_str(), 1);
      else unsetenv(name);
    }
  }
  // Registers the desktop entry `id` with `exec` as the default for `types`.
  void Register(const std::string& id, const std::string& exec, const std::string& types) {
    m_env.WriteFile("share/applications/" + id,
                    "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n");
    m_defaults += types + "=" + id + "\n";
    m_env.WriteFile("config/mimeapps.list", "[Default Applications]\n" + m_defaults);
  }
  std::string Log(const std::string& name) { return m_env.Path(name + ".log"); }
  bool WaitForLog(const std::string& name) {
    return WaitFor([&] { return QFile::exists(QString::fromStdString(Log(name))); }, 5000);
  }
  // Gives the start of an outside program time to leave its mark.
  void Settle() { QTest::qWait(300); }
  void UseLists(std::int32_t edType, std::vector<std::string> editorList) {
    App().m_nEdType = edType;
    App().m_rList = {};
    for (std::size_t i = 0; i < editorList.size(); ++i) App().m_rList[i] = editorList[i];
  }

  static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                               "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"};
  std::map<std::string, std::string> m_saved;
  TempTree m_env;
  std::string m_defaults;
};

TEST_F(LauncherTest, DefaultListOpensTextAndNamelessFilesInTheSimpleEditor) {
  UseLists(CSettings::kEdTypeNotepad, {"[NULL]", "LOG", "TXT"});
  Register("csv.desktop", "\"" + m_env.Path("apps/csv-app") + "\" %f", "text/csv");
  // A path whose characters a shell would act on arrives as one argument.
  const std::string memo = m_tree.WriteFile("a b; $(touch ran) 'q'/memo.txt", "x");
  App().OpenInEditor(memo);
  ASSERT_TRUE(WaitForLog("editor"));
  EXPECT_EQ(ReadLog(Log("editor")), memo + "\n");
  EXPECT_FALSE(QFile::exists("ran"));
  std::remove(Log("editor").c_str());

  // No extension: "[NULL]"; a '.' in a folder's name starts none.
  const std::string readme = m_tree.WriteFile("v1.2/README", "x");
  App().OpenInEditor(readme);
  ASSERT_TRUE(WaitForLog("editor"));
  EXPECT_EQ(ReadLog(Log("editor")), readme + "\n");

  // Not on the list: the application for its type, from its whole Exec line.
  const std::string csv = m_tree.WriteFile("data.csv", "1,2\n");
  App().OpenInEditor(csv);
  ASSERT_TRUE(WaitForLog("csv-app"));
  EXPECT_EQ(ReadLog(Log("csv-app")), csv + "\n");
}

TEST_F(LauncherTest, EditorChoiceFallsBackToTheSimpleEditor) {
  const std::string memo = m_tree.WriteFile("memo.txt", "x");
  struct Case {
    std::int32_t edType;
    std::string eName;
    bool registered;  // an application for text files
    std::string log;
  } cases[] = {
      {CSettings::kEdTypeNamed, "", false, "editor"},
      {CSettings::kEdTypeNamed, m_env.Path("bin/named-editor"), true, "named"},
      {CSettings::kEdTypeNamed, "named-editor", false, "named"},  // looked up along PATH
      {CSettings::kEdTypeAssociated, "", false, "editor"},
      {CSettings::kEdTypeAssociated, "", true, "text-app"},
      {CSettings::kEdTypeNotepad, "", true, "editor"},
  };
  for (const Case& c : cases) {
    m_defaults.clear();
    m_env.WriteFile("config/mimeapps.list", "[Default Applications]\n");
    if (c.registered)
      Register("text.desktop", "\"" + m_env.Path("apps/text app") + "\" --new-window %U", "text/plain");
    App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, c.eName);
    UseLists(c.edType, {"TXT"});
    App().OpenInEditor(memo);
    ASSERT_TRUE(WaitForLog(c.log)) << c.edType << " " << c.eName;
    const std::string expected = c.log == "text-app" ? "--new-window\n" + memo + "\n" : memo + "\n";
    EXPECT_EQ(ReadLog(Log(c.log)), expected);
    std::remove(Log(c.log).c_str());
  }
}

// "eName" is read from the settings file at every opening: a path changed in
// the file by hand while the program runs is the one started next.
TEST_F(LauncherTest, TheNamedEditorIsReadFromTheFileAtEveryOpening) {
  const std::string memo = m_tree.WriteFile("memo.txt", "x");
  UseLists(CSettings::kEdTypeNamed, {"TXT"});
  App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, m_env.Path("bin/named-editor"));
  App().Settings().Sync();
  App().OpenInEditor(memo);
  ASSERT_TRUE(WaitForLog("named"));

  std::ifstream in(SettingsPath(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string old = "eName=" + m_env.Path("bin/named-editor") + "\n";
  const std::size_t at = text.find(old);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, old.size(), "eName=" + m_env.Path("bin/gnome-text-editor") + "\n");
  m_tree.WriteFile("settings.conf", text);
  App().OpenInEditor(memo);
  ASSERT_TRUE(WaitForLog("editor"));
  EXPECT_EQ(ReadLog(Log("editor")), memo + "\n");
}

// Every route hands the program the file name's own bytes: Latin-1 and
// Shift_JIS names, which are not UTF-8, are not turned into other names.
TEST_F(LauncherTest, NamesInLegacyEncodingsReachEveryRouteUnchanged) {
  Register("csv.desktop", "\"" + m_env.Path("apps/csv-app") + "\" %f", "text/csv");
  Register("text.desktop", "\"" + m_env.Path("apps/text app") + "\" %U", "text/plain");
  App().Settings().WriteString(CSettings::kSettings, CSettings::kEName, m_env.Path("bin/named-editor"));
  struct Route {
    std::int32_t edType;
    const char* extension;
    std::string log;
  } routes[] = {
      {CSettings::kEdTypeNotepad, ".txt", "editor"},
      {CSettings::kEdTypeNamed, ".txt", "named"},
      {CSettings::kEdTypeAssociated, ".txt", "text-app"},
      {CSettings::kEdTypeNotepad, ".csv", "csv-app"},  // not on the list: the type's application
  };
  for (const std::string stem : {"caf\xe9", "\x93\xfa\x96\x7b\x8c\xea"}) {
    for (const Route& r : routes) {
      const std::string file = m_tree.WriteFile(stem + r.extension, "x");
      UseLists(r.edType, {"TXT"});
      App().OpenInEditor(file);
      ASSERT_TRUE(WaitForLog(r.log)) << r.log;
      EXPECT_EQ(ReadLog(Log(r.log)), file + "\n") << r.log;
      std::remove(Log(r.log).c_str());
    }
  }
}

TEST_F(LauncherTest, ListEntriesMatchUpperCaseExtensionsOnly) {
  UseLists(CSettings::kEdTypeNotepad, {"txt"});
  // "txt" in lower case never matches; nothing is registered for the type,
  // so nothing opens and nothing is shown.
  App().OpenInEditor(m_tree.WriteFile("memo.txt", "x"));
  Settle();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Log("editor"))));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LauncherTest, ATypeApplicationThatCannotStartIsReported) {
  UseLists(CSettings::kEdTypeNotepad, {"TXT"});
  Register("broken.desktop", "/nonexistent/sokuro-viewer %f", "text/csv");
  auto box = AnswerNextBox(QMessageBox::Ok);
  App().OpenInEditor(m_tree.WriteFile("data.csv", "1\n"));
  ASSERT_TRUE(WaitFor([&] { return box->seen; }));
  EXPECT_EQ(box->caption, "Sokuro");
  EXPECT_TRUE(box->text.contains("data.csv"));
}

TEST_F(LauncherTest, FindsTheProgramOfTheApplicationForAnExtension) {
  EXPECT_EQ(App().FindAssociatedProgram(".TXT"), "");
  Register("text.desktop", "\"" + m_env.Path("apps/text app") + "\" --new-window %U", "text/plain");
  EXPECT_EQ(App().FindAssociatedProgram(".TXT"), m_env.Path("apps/text app"));
  EXPECT_EQ(App().ExtractProgramPath("/usr/bin/gedit --new-window %U"), "/usr/bin/gedit");
}

TEST_F(LauncherTest, ManualOpensInTheBrowserOrOffersTheEditor) {
  Frame().m_programFolder = [this] { return QString::fromStdString(m_tree.Root()); };
  const std::string manual = m_tree.WriteFile("Sokuro.htm", "<html></html>");

  // No application for web pages: "ERR 2"; Yes opens the simple editor. The
  // application for plain text, text/html's parent type, is not asked.
  Register("text.desktop", "\"" + m_env.Path("apps/text app") + "\" %f", "text/plain");
  auto box = AnswerNextBox(QMessageBox::Yes);
  Frame().Execute(res::kIdManual);
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->caption, "Sokuro");
  EXPECT_EQ(box->text, "実行ファイル検索に失敗しました。ERR 2\nメモ帳で開きますか？");
  ASSERT_TRUE(WaitForLog("editor"));
  EXPECT_EQ(ReadLog(Log("editor")), manual + "\n");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Log("text-app"))));

  // An entry without a command: "ERR 3"; No opens nothing.
  m_env.WriteFile("share/applications/nocmd.desktop", "[Desktop Entry]\nType=Application\nName=n\n");
  m_env.WriteFile("config/mimeapps.list", "[Default Applications]\ntext/html=nocmd.desktop\n");
  std::remove(Log("editor").c_str());
  box = AnswerNextBox(QMessageBox::No);
  Frame().Execute(res::kIdManual);
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->text, "実行ファイル検索に失敗しました。ERR 3\nメモ帳で開きますか？");
  Settle();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Log("editor"))));

  // A browser: the manual's path, as its Exec line places it.
  Register("browser.desktop", "\"" + m_env.Path("apps/browser") + "\" --new-tab %u", "text/html");
  Frame().Execute(res::kIdManual);
  ASSERT_TRUE(WaitForLog("browser"));
  EXPECT_EQ(ReadLog(Log("browser")), "--new-tab\n" + manual + "\n");

  // The program as built, not installed: its build tree holds the manual
  // where the program looks for it.
  std::remove(Log("browser").c_str());
  const QString built = QFileInfo(QStringLiteral(SOKURO_BIN)).absolutePath() + '/';
  Frame().m_programFolder = [built] { return built; };
  Frame().Execute(res::kIdManual);
  ASSERT_TRUE(WaitForLog("browser"));
  const std::string opened = ReadLog(Log("browser")).substr(std::string("--new-tab\n").size());
  EXPECT_TRUE(opened.ends_with("/share/sokuro/Sokuro.htm\n")) << opened;
  std::ifstream page(opened.substr(0, opened.size() - 1));
  std::string head(200, '\0');
  page.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_NE(head.find("<html"), std::string::npos) << head;

  // The program's folder unknown.
  Frame().m_programFolder = [] { return QString(); };
  box = AnswerNextBox(QMessageBox::No);
  Frame().Execute(res::kIdManual);
  ASSERT_TRUE(box->seen);
  EXPECT_EQ(box->text, "ファイルが見つかりません");
}

}  // namespace
