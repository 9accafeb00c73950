// The desktop's file-type database in a private XDG tree: desktop entries,
// the default application of a type, starting it, and the text editor that
// stands in when nothing else is chosen.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "desktop/DefaultApplication.h"
#include "desktop/DesktopEntry.h"
#include "desktop/TextEditor.h"
#include "tests/desktop/Recorder.h"
#include "tests/support/TempTree.h"

namespace {

// A minimal usable entry: App("a") is named a and runs "a %f". The extra lines come last and so
// still belong to the [Desktop Entry] group.
std::string App(const std::string& name, const std::string& extra = "") {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name + " %f\n" + extra;
}

// A TempTree laid out as the XDG folders, with the variables pointing at it:
// config (XDG_CONFIG_HOME), etc1:etc2 (XDG_CONFIG_DIRS), home (XDG_DATA_HOME)
// and share1:share2 (XDG_DATA_DIRS), and a few applications.
class XdgTree {
 public:
  // The variables are set for the whole process and point into this tree, so lookups must happen
  // while the object lives. Restoring them is left to the fixture, so use it only in its tests.
  explicit XdgTree(const char* desktop = "") {
    setenv("XDG_CONFIG_HOME", tree.Path("config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (tree.Path("etc1") + ":" + tree.Path("etc2")).c_str(), 1);
    setenv("XDG_DATA_HOME", tree.Path("home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (tree.Path("share1") + ":" + tree.Path("share2")).c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", desktop, 1);
    // The MIME database is found among the data folders too.
    tree.Symlink("/usr/share/mime", "share2/mime");
    // The name "masked" is written here as a usable entry and again below, hidden, in the user's
    // data folder, which is searched first.
    for (const char* name : {"a", "b", "c", "d", "masked"}) {
      tree.WriteFile(std::string("share1/applications/") + name + ".desktop", App(name));
    }
    // From here on come entries that exist but cannot serve as a default, each for one reason:
    // hidden, no Exec line, a TryExec program that is missing, and a type other than Application.
    tree.WriteFile("share1/applications/hidden.desktop", App("hidden", "Hidden=true\n"));
    tree.WriteFile("share1/applications/noexec.desktop",
                   "[Desktop Entry]\nType=Application\nName=x\n");
    tree.WriteFile("share1/applications/gone.desktop",
                   App("gone", "TryExec=/nonexistent/sokuro-gone\n"));
    tree.WriteFile("share1/applications/link.desktop",
                   "[Desktop Entry]\nType=Link\nName=l\nExec=l %f\n");
    tree.WriteFile("home/applications/masked.desktop", App("masked", "Hidden=true\n"));
    // A subfolder becomes part of the id, with '-' for the slash: kde/foo.desktop is found as
    // kde-foo.desktop.
    tree.WriteFile("share2/applications/kde/foo.desktop", App("foo"));
  }
  TempTree tree;
};

// Keeps the environment of one test from reaching the next. SetUp notes the variables these tests
// change, before the test body builds its tree, and TearDown puts them back even when an assertion
// has ended the test early.
class DefaultApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // A variable that was not set gets no entry in the map. TearDown reads that absence as a
      // reason to unset it, rather than leave it set to something empty.
      if (value) m_saved[name] = value;
    }
  }
  void TearDown() override {
    for (const char* name : kVariables) {
      const auto it = m_saved.find(name);
      if (it != m_saved.end()) {
        setenv(name, it->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

  // A variable that a test changes must be listed here, or its new value stays for the tests after
  // it. PATH is here for the text editor test.
  static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME",     "XDG_CONFIG_DIRS",
                                               "XDG_DATA_HOME",       "XDG_DATA_DIRS",
                                               "XDG_CURRENT_DESKTOP", "PATH"};
  std::map<std::string, std::string> m_saved;
};

TEST_F(DefaultApplicationTest, ReadsTheDesktopEntryGroup) {
  TempTree tree;
  // The input mixes what a reader must cope with: a foreign group before and after the right one,
  // CRLF line ends, blanks around '=', a translated Name and a second Exec. The first plain value
  // of each key inside [Desktop Entry] has to win.
  const std::string file = tree.WriteFile(
      "x.desktop",
      "# comment\n[Other]\nExec=wrong\n\n[Desktop Entry]\r\n"
      "Type = Application\r\nName[ja]=名前\nName=Ed\n"
      "Exec=ed\\s-a\\t\\n\\r \"\\\\$x\" \\$y\nExec=second\n"
      "TryExec=/bin/ed\nHidden=true\nNoDisplay=false\n[Desktop Action new]\nName=wrong\n");
  const auto entry = ReadDesktopEntry(file);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->type, "Application");
  EXPECT_EQ(entry->name, "Ed");
  // Only the escapes of the file format are undone here: \s becomes a blank, \t, \n and \r their
  // control characters, and a double backslash a single one. The backslash before $y is kept, as
  // it belongs to the quoting of the Exec line, which is a later step.
  EXPECT_EQ(entry->exec, "ed -a\t\n\r \"\\$x\" \\$y");
  EXPECT_EQ(entry->tryExec, "/bin/ed");
  EXPECT_TRUE(entry->hidden);
  EXPECT_FALSE(entry->noDisplay);
  EXPECT_EQ(entry->file, file);

  // A file without the group and a file that is missing both give an empty result.
  EXPECT_FALSE(ReadDesktopEntry(tree.WriteFile("none.desktop", "[Other]\nExec=x\n")));
  EXPECT_FALSE(ReadDesktopEntry(tree.Path("missing.desktop")));
}

TEST_F(DefaultApplicationTest, FindsEntriesByIdAlongTheDataFolders) {
  XdgTree xdg;
  const auto foo = FindDesktopEntry("kde-foo.desktop");
  ASSERT_TRUE(foo);
  EXPECT_EQ(foo->id, "kde-foo.desktop");
  EXPECT_EQ(foo->file, xdg.tree.Path("share2/applications/kde/foo.desktop"));
  // The user's copy comes first, Hidden or not.
  const auto masked = FindDesktopEntry("masked.desktop");
  ASSERT_TRUE(masked);
  EXPECT_TRUE(masked->hidden);
  // Ids never leave the applications folders.
  xdg.tree.WriteFile("share1/outside.desktop", App("outside"));
  // The first id would turn into ../outside.desktop if its '-' were taken for a slash, and the
  // second names that file directly; the file exists, so only a check of the id keeps it out. The
  // id "a" lacks its suffix although a.desktop exists, and the last one is in no folder.
  for (const char* id : {"..-outside.desktop", "../outside.desktop", "a", "nothing.desktop"}) {
    EXPECT_FALSE(FindDesktopEntry(id)) << id;
  }
}

// One lookup: the list files to write, as paths relative to the tree with their text, the type to
// ask for and the id that must come back.
struct DefaultCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  const char* mimeType;
  const char* expectedId;  // "" for none
  const char* desktop = "";
};

// b stands before a, so that a result of b shows the order of the list being followed, not that of
// the names.
const std::string kCache = "[MIME Cache]\ntext/plain=b.desktop;a.desktop;\n";

std::string List(const std::string& group, const std::string& ids,
                 const std::string& type = "text/plain") {
  return "[" + group + "]\n" + type + "=" + ids + "\n";
}

// Pins the order of precedence. Defaults from all lists are tried first, with the user's list
// before the system's and a desktop's own list before the general one. Then come added
// associations and mimeinfo.cache, less the removed ones. Only when a type has neither does its
// parent get a turn: text/csv falls back to text/plain, but its own association in the cache beats
// the default of text/plain.
TEST_F(DefaultApplicationTest, DefaultApplicationFor) {
  // For the desktop "ubuntu:GNOME" the name is split at the colon and lowered, which leads to
  // gnome-mimeapps.list. In the case of unusable defaults six ids are passed over before
  // d.desktop, which is also found behind a blank.
  const DefaultCase cases[] = {
      {"mimeinfo.cache alone",
       {{"share1/applications/mimeinfo.cache", kCache}},
       "text/plain",
       "b.desktop"},
      {"a default beats mimeinfo.cache",
       {{"share1/applications/mimeinfo.cache", kCache},
        {"config/mimeapps.list", List("Default Applications", "a.desktop")}},
       "text/plain",
       "a.desktop"},
      {"a default in the last list still beats associations",
       {{"share1/applications/mimeinfo.cache", kCache},
        {"config/mimeapps.list", List("Added Associations", "d.desktop")},
        {"share2/applications/mimeapps.list", List("Default Applications", "c.desktop")}},
       "text/plain",
       "c.desktop"},
      {"the user's list beats the system's",
       {{"config/mimeapps.list", List("Default Applications", "a.desktop")},
        {"etc1/mimeapps.list", List("Default Applications", "c.desktop")}},
       "text/plain",
       "a.desktop"},
      {"XDG_CONFIG_DIRS are read",
       {{"etc2/mimeapps.list", List("Default Applications", "c.desktop")}},
       "text/plain",
       "c.desktop"},
      {"the desktop's own list wins",
       {{"config/gnome-mimeapps.list", List("Default Applications", "c.desktop")},
        {"config/mimeapps.list", List("Default Applications", "a.desktop")}},
       "text/plain",
       "c.desktop",
       "ubuntu:GNOME"},
      {"another desktop's list is not read",
       {{"config/gnome-mimeapps.list", List("Default Applications", "c.desktop")},
        {"config/mimeapps.list", List("Default Applications", "a.desktop")}},
       "text/plain",
       "a.desktop",
       "KDE"},
      {"unusable defaults are passed over",
       {{"config/mimeapps.list", List("Default Applications",
                                      "hidden.desktop;missing.desktop;noexec.desktop;gone.desktop;"
                                      "link.desktop;masked.desktop; "
                                      "d.desktop;")}},
       "text/plain",
       "d.desktop"},
      {"no usable default: the associations",
       {{"share1/applications/mimeinfo.cache", kCache},
        {"config/mimeapps.list", List("Default Applications", "hidden.desktop")}},
       "text/plain",
       "b.desktop"},
      {"removed associations are skipped",
       {{"share1/applications/mimeinfo.cache", kCache},
        {"config/mimeapps.list", List("Removed Associations", "b.desktop")}},
       "text/plain",
       "a.desktop"},
      {"removing does not touch a default",
       {{"config/mimeapps.list",
         List("Default Applications", "b.desktop") + List("Removed Associations", "b.desktop")}},
       "text/plain",
       "b.desktop"},
      {"added associations come before mimeinfo.cache",
       {{"share1/applications/mimeinfo.cache", kCache},
        {"config/mimeapps.list", List("Added Associations", "d.desktop")}},
       "text/plain",
       "d.desktop"},
      {"a later list cannot remove an earlier addition",
       {{"share1/applications/mimeinfo.cache", kCache},
        {"config/mimeapps.list", List("Added Associations", "d.desktop")},
        {"share1/applications/mimeapps.list", List("Removed Associations", "d.desktop")}},
       "text/plain",
       "d.desktop"},
      {"an id with '-' in a subfolder",
       {{"config/mimeapps.list", List("Default Applications", "kde-foo.desktop")}},
       "text/plain",
       "kde-foo.desktop"},
      {"a type without an application takes its parent's",
       {{"config/mimeapps.list", List("Default Applications", "a.desktop")}},
       "text/csv",
       "a.desktop"},
      {"the type's own association before its parent's default",
       {{"config/mimeapps.list", List("Default Applications", "a.desktop")},
        {"share1/applications/mimeinfo.cache", "[MIME Cache]\ntext/csv=c.desktop;\n"}},
       "text/csv",
       "c.desktop"},
      {"no association", {{"share1/applications/mimeinfo.cache", kCache}}, "image/png", ""},
      {"octet-stream means no type",
       {{"config/mimeapps.list",
         List("Default Applications", "a.desktop", "application/octet-stream")}},
       "application/octet-stream",
       ""},
  };
  for (const DefaultCase& c : cases) {
    // A new tree for each case, so that the lists of one case cannot decide the next.
    XdgTree xdg(c.desktop);
    for (const auto& [rel, text] : c.files) xdg.tree.WriteFile(rel, text);
    const auto entry = DefaultApplicationFor(QString::fromLatin1(c.mimeType));
    // No entry at all is compared as an empty id, so one check covers both outcomes.
    EXPECT_EQ(entry ? entry->id : std::string(), c.expectedId) << c.what;
  }
}

TEST_F(DefaultApplicationTest, MimeTypeForFileGoesByName) {
  // Needed although no application is looked up: it points the data folders at a tree that links
  // to the system's MIME database.
  XdgTree xdg;
  // None of these files has to exist, since the name alone decides. The extension matches in
  // capitals too, and a missing or unknown one gives an empty type instead of a general fallback.
  const std::pair<const char*, const char*> cases[] = {
      {"/x/memo.txt", "text/plain"}, {"/x/DATA.CSV", "text/csv"}, {"/x/page.htm", "text/html"},
      {"/x/noext_zzq", ""},          {"/x/a.zzqx", ""},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(MimeTypeForFile(path), type) << path;
  // A text file called .png is still judged by its name.
  EXPECT_EQ(MimeTypeForFile(QString::fromStdString(xdg.tree.WriteFile("t.png", "text\n"))),
            "image/png");
}

TEST_F(DefaultApplicationTest, StartsTheDefaultApplicationWithThePathAsOneArgument) {
  XdgTree xdg;
  TempTree& tree = xdg.tree;
  const std::string log = tree.Path("log.txt");
  // The blank in the folder's name makes the quotes in the Exec line below necessary; without them
  // the program's path would be split in two.
  const std::string recorder = MakeRecorder(tree, log, "my apps/recorder");
  tree.WriteFile(
      "home/applications/rec.desktop",
      "[Desktop Entry]\nType=Application\nName=Rec\nExec=\"" + recorder + "\" --flag %f\n");
  tree.WriteFile("config/mimeapps.list", List("Default Applications", "rec.desktop"));
  const std::string marker = tree.Path("ran");
  // The name holds what a shell or a careless split would act on: blanks, both kinds of quotes, a
  // semicolon and two command substitutions that would create the marker file. Its own %f must
  // stay as it is and not be expanded a second time.
  const std::string path =
      tree.Path("-x a b/'q' \"d\";$(touch " + marker + ") `touch " + marker + "` %f.txt");

  const auto entry = DefaultApplicationFor(MimeTypeForFile(QFile::decodeName(path.c_str())));
  ASSERT_TRUE(entry);
  ASSERT_TRUE(StartDesktopEntry(*entry, path));
  // The recorder runs as a process of its own, so its log appears some time after the start; the
  // test waits up to five seconds for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(log)); }, 5000));
  // The log has one argument per line, so the whole path on a single line shows that it arrived as
  // one argument.
  EXPECT_EQ(ReadLog(log), "--flag\n" + path + "\n");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(marker))) << "a shell ran part of the path";
}

// Names in legacy encodings (Latin-1, Shift_JIS) reach the program as the
// bytes the file system holds, not as replacement characters.
TEST_F(DefaultApplicationTest, ANameThatIsNotUtf8ArrivesAsItsOwnBytes) {
  TempTree tree;
  for (const std::string name : {"caf\xe9.txt", "\x93\xfa\x96\x7b\x8c\xea.txt"}) {
    // The names are 8 and 10 bytes long, which gives each round its own log and recorder. With a
    // shared log the second wait would end at once on the file left by the first.
    const std::string log = tree.Path("log-" + std::to_string(name.size()));
    const std::string recorder = MakeRecorder(tree, log, "bin/recorder-" + std::to_string(name.size()));
    const std::string path = tree.WriteFile(name, "x");
    // The entry is filled in by hand, so this test needs no XDG folders; only the Exec line
    // matters here.
    DesktopEntry entry;
    entry.exec = "\"" + recorder + "\" %f";
    ASSERT_TRUE(StartDesktopEntry(entry, path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(log)); }, 5000));
    EXPECT_EQ(ReadLog(log), path + "\n");
  }
}

TEST_F(DefaultApplicationTest, WhatCannotBeStartedIsReported) {
  TempTree tree;
  // The recorder is a real program, so the second case can fail only through its quoting, while
  // the first fails because there is no such program.
  const std::string recorder = MakeRecorder(tree, tree.Path("log.txt"));
  const std::pair<std::string, std::string> cases[] = {
      {"sokuro-no-such-program %f", "/tmp/memo.txt"},
      {"\"" + recorder + " %f", "/tmp/memo.txt"},  // unterminated quote
  };
  for (const auto& [exec, path] : cases) {
    DesktopEntry entry;
    entry.exec = exec;
    EXPECT_FALSE(StartDesktopEntry(entry, path)) << exec;
  }
}

TEST_F(DefaultApplicationTest, SimpleTextEditorGoesByListOrder) {
  TempTree tree;
  // Both editors are on the PATH and mousepad is created first, yet kate is expected: the order of
  // the built-in list decides.
  MakeRecorder(tree, tree.Path("log"), "bin/mousepad");
  const std::string kate = MakeRecorder(tree, tree.Path("log"), "bin/kate");
  // PATH is narrowed to this one folder, so that editors installed on the machine cannot change
  // the result.
  setenv("PATH", tree.Path("bin").c_str(), 1);
  EXPECT_EQ(FindSimpleTextEditor().toStdString(), kate);
  setenv("PATH", "", 1);
  EXPECT_TRUE(FindSimpleTextEditor().isEmpty());
}

}  // namespace
