/*
 * Checks which paths the scan engine lets through by extension. The mode in m_nHowSh decides which
 * list counts: m_nList names what is kept out, m_yList what is let in. The extension of the path
 * is upper-cased before the comparison, and a file without one is matched as "[NULL]". Each test
 * changes the public fields of its own engine and then asks PassesExtensionFilter.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/ScanEngine.h"

namespace {

struct FilterCase {
  const char* path;
  bool exclusionMode;  // default exclusion list when true, default inclusion list otherwise
  bool passes;
};

const FilterCase kCases[] = {
    // Exclusion mode, defaults "EXE", "DLL", "BMP".
    {"/d/readme", true, true},
    {"/d/notes.txt", true, true},
    {"/d/setup.exe", true, false},
    {"/d/SETUP.Exe", true, false},
    {"/d/movie.avi", true, false},  // fixed exclusion, not on the list
    {"/d/lib.DLL", true, false},
    {"/d/picture.bmp", true, false},
    {"/d/archive.tar.gz", true, true},
    {"/d/v1.2/README", true, true},  // the folder's '.' does not make an extension
    {"/d/trailing.", true, true},
    // Inclusion mode, defaults "[NULL]", "LOG", "TXT".
    {"/d/notes.txt", false, true},
    {"/d/app.log", false, true},
    {"/d/README", false, true},
    {"/d/v1.2/README", false, true},
    {"/d/trailing.", false, true},  // empty extension is "[NULL]"
    {"/d/index.html", false, false},
    {"/d/tool.exe", false, false},
    {"/d/notes.TxT", false, true},
};

TEST(ExtensionFilterTest, DefaultListsInBothModes) {
  for (const auto& c : kCases) {
    // A new engine for each row starts with the default lists and carries nothing over from the
    // row before.
    CScanEngine engine;
    engine.m_nHowSh = c.exclusionMode ? CScanEngine::kHowShExclude : CScanEngine::kHowShInclude;
    EXPECT_EQ(engine.PassesExtensionFilter(c.path), c.passes)
        << c.path << (c.exclusionMode ? " (exclusion)" : " (inclusion)");
  }
}

TEST(ExtensionFilterTest, FixedExclusionsHoldEvenWhenIncluded) {
  CScanEngine engine;
  engine.m_nHowSh = CScanEngine::kHowShInclude;
  // The three defaults fill slots 0 to 2, so these entries extend the inclusion list instead of
  // replacing part of it.
  engine.m_yList[3] = "EXE";
  engine.m_yList[4] = "AVI";
  EXPECT_FALSE(engine.PassesExtensionFilter("/d/tool.exe"));
  EXPECT_FALSE(engine.PassesExtensionFilter("/d/movie.avi"));
}

TEST(ExtensionFilterTest, LowerCaseListEntriesNeverMatch) {
  CScanEngine engine;
  // The path gives "TXT", which differs from "txt", so in the engine's initial exclusion mode
  // nothing keeps the file out.
  engine.m_nList = {"txt"};
  EXPECT_TRUE(engine.PassesExtensionFilter("/d/notes.txt"));
  // This mode reads m_yList: under exclusion app.log would pass, since m_nList holds only "txt".
  engine.m_nHowSh = 1027;
  engine.m_yList = {"log"};
  EXPECT_FALSE(engine.PassesExtensionFilter("/d/app.log"));
}

TEST(ExtensionFilterTest, AnyModeOtherThanExclusionIncludes) {
  CScanEngine engine;
  engine.m_nHowSh = 0;
  EXPECT_FALSE(engine.PassesExtensionFilter("/d/index.html"));
  EXPECT_TRUE(engine.PassesExtensionFilter("/d/a.txt"));
}

TEST(ExtensionFilterTest, ExclusionOfFilesWithoutExtension) {
  CScanEngine engine;
  engine.m_nList = {CScanEngine::kNoExtension};
  EXPECT_FALSE(engine.PassesExtensionFilter("/d/README"));
  EXPECT_FALSE(engine.PassesExtensionFilter("/d/v1.2/README"));
  EXPECT_TRUE(engine.PassesExtensionFilter("/d/a.txt"));
  // An empty slot matches nothing, not even a file without an extension.
  engine.m_nList = {""};
  EXPECT_TRUE(engine.PassesExtensionFilter("/d/README"));
}

TEST(ExtensionFilterTest, NonAsciiExtensionsAreUpperCasedByTheLocale) {
  // A failed setlocale returns null and leaves the locale as it was, so skipping here needs no
  // reset.
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  CScanEngine engine;
  engine.m_nList = {"ÄRG"};
  EXPECT_FALSE(engine.PassesExtensionFilter("/d/file.ärg"));
  EXPECT_TRUE(engine.PassesExtensionFilter("/d/file.txt"));
  // The locale belongs to the whole process, so it is set back for later tests. The EXPECT checks
  // above do not return early and so cannot miss this line.
  std::setlocale(LC_CTYPE, "C");
}

TEST(FindLastCharTest, PlainByteSearch) {
  CScanEngine engine;
  EXPECT_EQ(engine.FindLastChar("a.b.c", '.'), 3);
  EXPECT_EQ(engine.FindLastChar("abc", '.'), -1);
  EXPECT_EQ(engine.FindLastChar("", '.'), -1);
  // "あ.txt" in UTF-8: the '.' after a multibyte character is found.
  EXPECT_EQ(engine.FindLastChar("\xe3\x81\x82.txt", '.'), 3);
}

}  // namespace
