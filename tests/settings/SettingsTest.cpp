// The four value operations, deletion and reading the lists, on an INI file
// in a temporary folder.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "settings/Settings.h"
#include "tests/settings/StoreFile.h"
#include "tests/support/TempTree.h"

namespace {

using S = CSettings;

class SettingsFile : public ::testing::Test {
 protected:
  // Declared before path, whose initialiser uses it; the file itself does not exist until a test
  // writes it.
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
};

// --- Round trips through the file ------------------------------------------

struct StringCase {
  const char* name;
  // A std::string, not a char pointer, so that a value can hold a NUL byte.
  std::string value;
};

// GoogleTest calls this to print the parameter, so a failure shows the case name, not raw bytes.
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

class StringRoundTrip : public SettingsFile, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringRoundTrip, ReadsBackWhatWasWritten) {
  {
    CSettings store(path);
    store.WriteString(S::kRecentFileList, "File1", GetParam().value);
    // This read comes before the store closes; the one after reopening can only come from the
    // file.
    EXPECT_EQ(store.ReadString(S::kRecentFileList, "File1", "absent"), GetParam().value);
  }
  CSettings reopened(path);
  EXPECT_EQ(reopened.ReadString(S::kRecentFileList, "File1", "absent"), GetParam().value);
}

// The split literals end an escape early: unsplit, \xe9d would take the d as a further hex digit,
// and \012 would be one newline. The length 4 keeps a, NUL, 1 and 2, where a plain char pointer
// would stop at the NUL. Several values look like INI syntax or type markers, and others are not
// valid UTF-8, so they come back intact only if the store escapes them.
INSTANTIATE_TEST_SUITE_P(
    Values, StringRoundTrip,
    ::testing::Values(StringCase{"Plain", "EXE"},
                      StringCase{"EmptyStaysPresent", ""},
                      StringCase{"JapanesePath",
                                 "/home/u/\xe6\x97\xa5\xe6\x9c\xac/\xe3\x83\x95.txt"},
                      StringCase{"Commas", "a, b,c"},
                      StringCase{"QtTypeMarker", "@ByteArray(x)"},
                      StringCase{"IniSyntax", "[x] k=v ; # \"q\""},
                      StringCase{"ControlCharacters", "line\nbreak\ttab"},
                      StringCase{"OuterSpaces", "  spaced  "},
                      StringCase{"Backslashes", "C:\\Program Files\\x.exe"},
                      StringCase{"Latin1Bytes", "/opt/\xe9" "diteur"},
                      StringCase{"ShiftJisFolder", "/home/u/\x93\xfa\x96\x7b\x8c\xea/"},
                      StringCase{"SurrogateBytes", "/tmp/\xed\xa0\x80"},
                      StringCase{"NulThenDigits", std::string("a\0" "12", 4)},
                      StringCase{"ControlThenHexLetters", "\x01" "fe"},
                      StringCase{"LeadingAt", "@home"}),
    [](const auto& info) { return std::string(info.param.name); });

class IntRoundTrip : public SettingsFile, public ::testing::WithParamInterface<int> {};

TEST_P(IntRoundTrip, ReadsBackWhatWasWritten) {
  {
    CSettings store(path);
    store.WriteInt(S::kCView, S::kSpW, GetParam());
    // 7 is not among the tested values, so a lost value reads as 7 and fails.
    EXPECT_EQ(store.ReadInt(S::kCView, S::kSpW, 7), GetParam());
  }
  CSettings reopened(path);
  EXPECT_EQ(reopened.ReadInt(S::kCView, S::kSpW, 7), GetParam());
}

// Zero must not be taken for absent, and the two limits must survive the trip through text.
INSTANTIATE_TEST_SUITE_P(Values, IntRoundTrip, ::testing::Values(0, 1017, -5, INT_MAX, INT_MIN));

TEST_F(SettingsFile, IntegerReadsAsTextAndTextAsInteger) {
  CSettings store(path);
  store.WriteInt(S::kSettings, S::kEdType, 1019);
  store.WriteString(S::kSettings, S::kHowSh, "1027");
  // A number and its decimal text are interchangeable, so the type used for writing does not bind
  // the reader.
  EXPECT_EQ(store.ReadString(S::kSettings, S::kEdType, ""), "1019");
  EXPECT_EQ(store.ReadInt(S::kSettings, S::kHowSh, 0), 1027);
}

// --- Absent values and values of the wrong type ------------------------------

TEST_F(SettingsFile, AbsentValuesReadAsTheDefaultsAndReadingWritesNothing) {
  {
    // The const store can only be read, and closing it must not create the file either, which the
    // check after the block confirms.
    const CSettings store(path);
    EXPECT_EQ(store.ReadInt(S::kSettings, S::kEdType, S::kEdTypeDefault), S::kEdTypeDefault);
    EXPECT_EQ(store.ReadInt(S::kCView, S::kCVw, S::kCVwDefault), S::kCVwDefault);
    EXPECT_EQ(store.ReadString(S::kSettings, S::kEName, "def"), "def");
    const S::ListSettings lists = store.ReadLists();
    EXPECT_TRUE(lists.AllListsEmpty());
    EXPECT_EQ(lists.edType, S::kEdTypeDefault);
    EXPECT_EQ(lists.howSh, S::kHowShDefault);
    EXPECT_EQ(lists.skipBinary, 1);  // an older file without the value: binary formats left out
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

struct WrongTypeCase {
  const char* name;
  const char* stored;  // the text after "EdType=" and "eName=" in the file
  bool isNumber;       // whether it reads as the number 1019
  bool isText;         // whether it reads as the text `stored`
};

void PrintTo(const WrongTypeCase& c, std::ostream* os) { *os << c.name; }

class WrongType : public SettingsFile, public ::testing::WithParamInterface<WrongTypeCase> {};

TEST_P(WrongType, ReadsAsTheDefaultUntilTheNextWrite) {
  const WrongTypeCase& c = GetParam();
  // The same text goes under both keys, so each case is read once as a number and once as text;
  // 12abc gives the default number but the text 12abc.
  tree.WriteFile("SokuroJ.conf", std::string("[Settings]\nEdType=") + c.stored + "\neName=" +
                                     c.stored + "\n");
  {
    CSettings store(path);
    EXPECT_EQ(store.ReadInt(S::kSettings, S::kEdType, S::kEdTypeDefault),
              c.isNumber ? 1019 : S::kEdTypeDefault);
    EXPECT_EQ(store.ReadString(S::kSettings, S::kEName, "def"), c.isText ? c.stored : "def");
    // A value of the wrong type does not block its key: both writes replace it.
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeAssociated);
    store.WriteString(S::kSettings, S::kEName, "vi");
  }
  CSettings reopened(path);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kEdType, 0), S::kEdTypeAssociated);
  EXPECT_EQ(reopened.ReadString(S::kSettings, S::kEName, ""), "vi");
}

// A number must fill the whole text, be decimal and fit an int: 99999999999 is above 2147483647
// and gives the default. An empty value is present, so as text it reads as empty, not as def. An
// unquoted comma makes a list and @ByteArray a byte array, and neither counts as a number or text,
// though the round trips above show that such characters survive when the store itself writes
// them.
INSTANTIATE_TEST_SUITE_P(
    Values, WrongType,
    ::testing::Values(WrongTypeCase{"Number", "1019", true, true},
                      WrongTypeCase{"Word", "abc", false, true},
                      WrongTypeCase{"TrailingLetters", "12abc", false, true},
                      WrongTypeCase{"Hexadecimal", "0x10", false, true},
                      WrongTypeCase{"Fraction", "1.5", false, true},
                      WrongTypeCase{"BeyondInt", "99999999999", false, true},
                      WrongTypeCase{"Empty", "", false, true},
                      WrongTypeCase{"List", "1, 2", false, false},
                      WrongTypeCase{"ByteArray", "@ByteArray(1019)", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Deletion --------------------------------------------------------------------

TEST_F(SettingsFile, DeleteSectionRemovesOnlyThatSection) {
  {
    CSettings store(path);
    store.WriteInt(S::kCfView, "CFx", 10);
    store.WriteString(S::kCfView, "Name", "x");
    // A value in a second section shows that the deletion stops at the one named.
    store.WriteInt(S::kCView, S::kCVx, 20);
    store.DeleteSection(S::kCfView);
    // Deleting a section that does not exist has no effect.
    store.DeleteSection("Missing");
    EXPECT_EQ(store.ReadInt(S::kCfView, "CFx", -1), -1);
  }
  CSettings reopened(path);
  EXPECT_EQ(reopened.ReadInt(S::kCfView, "CFx", -1), -1);
  EXPECT_EQ(reopened.ReadString(S::kCfView, "Name", "absent"), "absent");
  EXPECT_EQ(reopened.ReadInt(S::kCView, S::kCVx, -1), 20);
  // The key reads would pass with an empty section header left behind; this search would not.
  EXPECT_EQ(FileBytes(path).find("CfView"), std::string::npos) << FileBytes(path);
}

TEST_F(SettingsFile, DeleteRootRemovesEverythingAndTheStoreStaysUsable) {
  {
    CSettings store(path);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeNamed);
    store.WriteString(S::kRecentFileList, "File1", "/a.txt");
    store.WriteInt(S::kCView, S::kCVw, 640);
    // Syncing first puts the values on disk, so the deletion has to remove stored values and not
    // just pending ones.
    store.Sync();
    store.DeleteRoot();
    EXPECT_EQ(store.ReadInt(S::kSettings, S::kEdType, -1), -1);
  }
  {
    CSettings reopened(path);
    EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kEdType, -1), -1);
    EXPECT_EQ(reopened.ReadString(S::kRecentFileList, "File1", "absent"), "absent");
    EXPECT_EQ(reopened.ReadInt(S::kCView, S::kCVw, -1), -1);
    reopened.WriteInt(S::kCView, S::kCVh, 400);
  }
  EXPECT_EQ(CSettings(path).ReadInt(S::kCView, S::kCVh, -1), 400);
}

// --- The lists -----------------------------------------------------------------

TEST_F(SettingsFile, ReadListsMapsEverySlotAndFillsNothingIn) {
  {
    CSettings store(path);
    store.WriteString(S::kSettings, "nList0", "ZIP");
    store.WriteString(S::kSettings, "nList9", "GZ");
    store.WriteString(S::kSettings, "yList4", "LOG");
    store.WriteString(S::kSettings, "rList7", "TXT");
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeNamed);
    store.WriteInt(S::kSettings, S::kHowSh, S::kHowShInclude);
    store.WriteInt(S::kOption, S::kSkipBinary, 0);
  }
  const std::string before = FileBytes(path);
  const S::ListSettings lists = CSettings(path).ReadLists();
  // The slot number is the index: gaps become empty strings and the empty tail is dropped, so
  // nList9 gives ten entries, yList4 five and rList7 eight.
  EXPECT_EQ(lists.nList, (CScanEngine::ExtensionList{"ZIP", "", "", "", "", "", "", "", "", "GZ"}));
  EXPECT_EQ(lists.yList, (CScanEngine::ExtensionList{"", "", "", "", "LOG"}));
  EXPECT_EQ(lists.rList, (CScanEngine::ExtensionList{"", "", "", "", "", "", "", "TXT"}));
  EXPECT_EQ(lists.edType, S::kEdTypeNamed);
  EXPECT_EQ(lists.howSh, S::kHowShInclude);
  EXPECT_EQ(lists.skipBinary, 0);
  EXPECT_EQ(FileBytes(path), before);
}

}  // namespace
