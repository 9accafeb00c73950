// The settings file as other programs and earlier builds leave it: QSettings'
// own files read the same both ways, values the program does not change stay
// byte for byte, hostile values read as absent, and two instances' changes
// are merged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <string>

#include "settings/Settings.h"
#include "tests/settings/StoreFile.h"
#include "tests/support/TempTree.h"

namespace {

using S = CSettings;

// Joins the piece to itself the given number of times, so Repeat("x,", 3) gives "x,x,x,"; a count
// of zero gives an empty string.
std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// --- Files of QSettings, both ways -------------------------------------------------

struct QtCase {
  const char* name;
  std::string value;  // valid UTF-8: QSettings holds text as QString
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const QtCase& c, std::ostream* os) { *os << c.name; }

class SameAsQSettings : public ::testing::TestWithParam<QtCase> {
 protected:
  TempTree tree;
};

TEST_P(SameAsQSettings, ReadsWhatQSettingsWroteAndTheOtherWayRound) {
  const std::string& value = GetParam().value;
  const QString key = QStringLiteral("Recent File List/File1");
  {
    // QSettings writes its pending changes when it is destroyed, so the inner scope has to end
    // before our store opens the file.
    QSettings qt(QString::fromStdString(tree.Path("by-qt.conf")), QSettings::IniFormat);
    qt.setValue(key, QString::fromStdString(value));
    qt.setValue(QStringLiteral("CView/CVw"), 640);
  }
  const CSettings ours(tree.Path("by-qt.conf"));
  // The default is "absent" rather than "", so the Empty case can tell a key stored with no text
  // from a key that is missing.
  EXPECT_EQ(ours.ReadString(S::kRecentFileList, "File1", "absent"), value);
  EXPECT_EQ(ours.ReadInt(S::kCView, S::kCVw, 0), 640);

  {
    // Sync is not called here: the test counts on the store having written its changes by the end
    // of this scope, before QSettings opens the file.
    CSettings writer(tree.Path("by-us.conf"));
    writer.WriteString(S::kRecentFileList, "File1", value);
    writer.WriteInt(S::kCView, S::kCVw, 640);
  }
  const QSettings qt(QString::fromStdString(tree.Path("by-us.conf")), QSettings::IniFormat);
  EXPECT_EQ(qt.value(key, QStringLiteral("absent")).toString().toStdString(), value);
  EXPECT_EQ(qt.value(QStringLiteral("CView/CVw")).toInt(), 640);
  // Section names are percent-encoded as QSettings does it: a space is hex 20, so "Recent File
  // List" has to appear with %20 for both sides to find the same group.
  EXPECT_NE(FileBytes(tree.Path("by-us.conf")).find("[Recent%20File%20List]\n"), std::string::npos);
}

// Several values look like the format's own syntax and must come back as plain text: a leading @
// marks a typed value, and ; starts a comment. Two literals are split on purpose: "\x01f" would be
// read as one hex escape, and "\012" as one octal escape, a line feed. The NUL case passes its
// length, 4 for a, NUL, 1 and 2, because building the string from the pointer alone would stop at
// the NUL.
INSTANTIATE_TEST_SUITE_P(
    Values, SameAsQSettings,
    ::testing::Values(QtCase{"Plain", "EXE"}, QtCase{"Empty", ""},
                      QtCase{"Japanese", "/home/u/\xe6\x97\xa5\xe6\x9c\xac/\xe3\x83\x95.txt"},
                      QtCase{"OutsideTheBasicPlane", "\xf0\x9f\x98\x80"},
                      QtCase{"CommasAndQuotes", "a, \"b\",c"},
                      QtCase{"IniSyntax", "[x] k=v ; # %U65E5"},
                      QtCase{"Controls", "line\nbreak\ttab\x01" "f\x7f"},
                      QtCase{"NulThenDigits", std::string("a\0" "12", 4)},
                      QtCase{"OuterSpaces", "  spaced  "},
                      QtCase{"Backslashes", "C:\\Program Files\\x.exe"},
                      QtCase{"TypeMarker", "@ByteArray(x)"},
                      QtCase{"DoubleAt", "@@x"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What the program does not change stays as it was ------------------------------

TEST(UntouchedValues, StayByteForByteWhenTheProgramSavesAnything) {
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
  // The doubled backslashes put the escapes into the file as text, a backslash followed by 0, and
  // not as NUL bytes.
  const std::string variant = "Other=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fQStringList)";
  // The high bytes here are not valid UTF-8, so a store that decoded and re-encoded them would
  // change the line. The literal is split after \xe9 because the d that follows is itself a hex
  // digit.
  const std::vector<std::string> lines = {
      "eName=/opt/\xe9" "diteur", "nList0=\x93\xfa", variant, "Pair=1, 2",
      "stDir=/home/u/\x93\xfa\x96\x7b/", "Key=\"quoted ; text\"", "Bytes=@ByteArray(\xff)"};
  tree.WriteFile("SokuroJ.conf", "[Settings]\n" + lines[0] + "\n" + lines[1] + "\n" + lines[2] +
                                     "\n" + lines[3] + "\n\n[CView]\n" + lines[4] +
                                     "\n\n[Foreign]\n" + lines[5] + "\n" + lines[6] + "\n");
  // Runs once before the save and once on a reopened store, so the save may change neither the
  // bytes nor their meaning. Raw bytes come back as they are, while a typed value (Other, Bytes)
  // or an unquoted list (Pair) gives the default.
  auto expectReads = [](const CSettings& store) {
    EXPECT_EQ(store.ReadString(S::kSettings, S::kEName, ""), "/opt/\xe9" "diteur");
    EXPECT_EQ(store.ReadString(S::kSettings, "nList0", ""), "\x93\xfa");
    EXPECT_EQ(store.ReadString(S::kCView, S::kStDir, ""), "/home/u/\x93\xfa\x96\x7b/");
    EXPECT_EQ(store.ReadString(S::kSettings, "Other", "absent"), "absent");
    EXPECT_EQ(store.ReadString(S::kSettings, "Pair", "absent"), "absent");
    EXPECT_EQ(store.ReadString("Foreign", "Bytes", "absent"), "absent");
  };
  {
    CSettings store(path);
    expectReads(store);
    // Changes a key that none of the kept lines holds, which forces a save; stDir is in the same
    // section and still must not be rewritten.
    store.WriteInt(S::kCView, S::kCVx, 5);
  }
  const std::string after = FileBytes(path);
  // The line breaks on both sides make this match whole lines: Pair="1, 2" with added quotes would
  // fail, although its text is much the same.
  for (const std::string& line : lines)
    EXPECT_NE(after.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << after;
  EXPECT_NE(after.find("\nCVx=5\n"), std::string::npos) << after;
  expectReads(CSettings(path));
}

// --- Values no program should ever have to take ---------------------------------

struct HostileCase {
  const char* name;
  std::string stored;  // the text after "eName="
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileValue : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileValue, ReadsAsAbsentAndIsKeptAsItWas) {
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
  // The line carries its own line break, so the search at the end also fails if anything was added
  // to or cut from the value.
  const std::string line = "eName=" + GetParam().stored + "\n";
  tree.WriteFile("SokuroJ.conf", "[Settings]\n" + line + "HowSh=1027\n");
  {
    CSettings store(path);
    EXPECT_EQ(store.ReadString(S::kSettings, S::kEName, "absent"), "absent");
    EXPECT_EQ(store.ReadInt(S::kSettings, S::kEName, -1), -1);
    // The key after the hostile value must still be read, so one bad value may not cost the rest
    // of the file.
    EXPECT_EQ(store.ReadInt(S::kSettings, S::kHowSh, 0), 1027);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeNamed);
  }
  EXPECT_NE(FileBytes(path).find("\n" + line), std::string::npos);
  EXPECT_EQ(CSettings(path).ReadInt(S::kSettings, S::kEdType, 0), S::kEdTypeNamed);
}

// One level of the nested variant is 28 characters of text, so 30,000 levels make about 840,000.
// The long list is 200,000 characters with unquoted commas, which make it a list and not a string.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileValue,
    ::testing::Values(
        // 30,000 variants inside one another: QVariant's loader recurses once per level.
        HostileCase{"DeeplyNestedVariant",
                    "@Variant(" + Repeat("\\0\\0\\0\\x7f\\0\\0\\0\\bQVariant\\0", 30000) + ")"},
        // A string list claiming 4,294,967,295 entries.
        HostileCase{"ListClaimingFourBillionEntries",
                    "@Variant(\\0\\0\\0\\v\\0\\xff\\xff\\xff\\xff)"},
        HostileCase{"Invalid", "@Invalid()"},
        HostileCase{"Rectangle", "@Rect(0 0 99999999 99999999)"},
        HostileCase{"LongList", Repeat("x,", 100000)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A value cut off at the end of the file ------------------------------------------

struct CutOffCase {
  const char* name;
  std::string tail;  // the end of the file, after "HowSh=1027\n"
  // What eName must read as, both before the save and after it.
  std::string eName;
};

void PrintTo(const CutOffCase& c, std::ostream* os) { *os << c.name; }

class CutOffValue : public ::testing::TestWithParam<CutOffCase> {};

// A key added after it must not become part of it.
TEST_P(CutOffValue, KeepsItsMeaningAndTheNextKeyStaysApart) {
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
  // The tail goes in without a line break being added. Simply appending the next key to the first
  // case would give eName=/opt/edEdType=1019, which damages both keys.
  tree.WriteFile("SokuroJ.conf", "[Settings]\nHowSh=1027\n" + GetParam().tail);
  {
    CSettings store(path);
    EXPECT_EQ(store.ReadString(S::kSettings, S::kEName, "absent"), GetParam().eName);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeNamed);
  }
  const CSettings reopened(path);
  EXPECT_EQ(reopened.ReadString(S::kSettings, S::kEName, "absent"), GetParam().eName)
      << FileBytes(path);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kEdType, 0), S::kEdTypeNamed) << FileBytes(path);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kHowSh, 0), 1027);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CutOffValue,
    ::testing::Values(CutOffCase{"NoLineBreak", "eName=/opt/ed", "/opt/ed"},
                      CutOffCase{"OpenQuote", "eName=\"/opt/x y\n", "/opt/x y\n"},
                      CutOffCase{"Backslash", "eName=abc  \\", "abc  "},
                      CutOffCase{"QuoteThenBackslash", "eName=\"abc\\", "abc"},
                      CutOffCase{"EscapedCarriageReturn", "eName=abc\\\r", "abc"},
                      CutOffCase{"EscapedBreakBeforeAComment", "eName=abc\\\r;c", "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Two instances ----------------------------------------------------------------

TEST(TwoStores, EachSyncKeepsWhatTheOtherWrote) {
  TempTree tree;
  // The subfolder is not created by the test, so the first Sync has to make it.
  const std::string path = tree.Path("Tarn Mill/SokuroJ.conf");
  CSettings first(path);
  // Both stores are open before anything is written, so the second must merge with the file at its
  // Sync and not write back the empty state it started from.
  CSettings second(path);
  first.WriteString(S::kSettings, S::kEName, "/usr/bin/first");
  first.WriteInt(S::kCView, S::kSpW, 120);
  first.Sync();
  // Both stores set SpW, and the later Sync wins: 300 replaces 120, while eName, which the second
  // never touched, survives.
  second.WriteInt(S::kCView, S::kSpW, 300);
  second.DeleteSection(S::kCfView);
  second.Sync();
  EXPECT_EQ(second.ReadString(S::kSettings, S::kEName, ""), "/usr/bin/first");
  const CSettings reopened(path);
  EXPECT_EQ(reopened.ReadString(S::kSettings, S::kEName, ""), "/usr/bin/first");
  EXPECT_EQ(reopened.ReadInt(S::kCView, S::kSpW, 0), 300);
}

// The file changed by hand (or by another instance) while the store is open:
// the next read sees it, and the changes not yet written stay on top.
TEST(TwoStores, AReadSeesTheFileAsItIsNow) {
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
  CSettings store(path);
  EXPECT_EQ(store.ReadString(S::kSettings, S::kEName, "absent"), "absent");
  store.WriteInt(S::kCView, S::kSpW, 120);  // not written yet: no event loop, no Sync
  // The file now disagrees with the pending change: SpW is 300 on disk and 120 in memory, and the
  // reads below expect 120.
  tree.WriteFile("SokuroJ.conf", "[Settings]\neName=/usr/bin/vi\n[CView]\nSpW=300\n");
  EXPECT_EQ(store.ReadString(S::kSettings, S::kEName, ""), "/usr/bin/vi");
  EXPECT_EQ(store.ReadInt(S::kCView, S::kSpW, 0), 120);
  // This version has no CView section at all, so Sync has to add it again to store the pending
  // 120.
  tree.WriteFile("SokuroJ.conf", "[Settings]\neName=/usr/bin/nano\n");
  EXPECT_EQ(store.ReadString(S::kSettings, S::kEName, ""), "/usr/bin/nano");
  store.Sync();
  EXPECT_EQ(CSettings(path).ReadInt(S::kCView, S::kSpW, 0), 120);
}

// A change reaches the file when the event loop next runs, not only at the
// end: a program that is killed later keeps it.
TEST(EventLoop, WritesAChangeWithoutAnExplicitSync) {
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
  int argc = 1;
  // QCoreApplication takes argc by reference and a non-const argv, so these are local variables
  // that outlive it.
  char name[] = "settings_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  CSettings store(path);
  store.WriteInt(S::kCView, S::kCVw, 640);
  // The write is still waiting for the event loop, so the file holds nothing yet.
  EXPECT_EQ(FileBytes(path), "");
  QCoreApplication::processEvents();
  // The store is still alive here, so its destructor cannot be what wrote the value.
  EXPECT_NE(FileBytes(path).find("CVw=640\n"), std::string::npos);
}

}  // namespace
