/*
 * Checks the list of extensions a user has entered and the cut that keeps typed text within the
 * entry box. Each case gives AddExtensionEntry a list and a text and compares the returned list,
 * while CutAtCharacter is tried on ASCII, Japanese and mixed text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ExtensionEntries.h"

namespace {

using List = std::vector<std::string>;

TEST(ExtensionEntriesTest, NewestFirstUpperCaseDistinctAtMostTen) {
  struct Case {
    const char* name;
    List before;
    const char* text;
    List after;
  } cases[] = {
      {"lower case moves an entry up", {"[NULL]", "LOG", "TXT"}, "txt", {"TXT", "[NULL]", "LOG"}},
      {"new entry on top", {"EXE", "DLL"}, "bmp", {"BMP", "EXE", "DLL"}},
      {"empty text changes nothing", {"A", "B"}, "", {"A", "B"}},
      {"empty places are dropped", {"A", "", "B"}, "c", {"C", "A", "B"}},
      {"eleventh pushes the last out",
       {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
       "k",
       {"K", "A", "B", "C", "D", "E", "F", "G", "H", "I"}},
      {"moving the tenth up drops nothing",
       {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
       "j",
       {"J", "A", "B", "C", "D", "E", "F", "G", "H", "I"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AddExtensionEntry(c.before, c.text), c.after) << c.name;
}

TEST(ExtensionEntriesTest, TheEntryBoxIsCutBeforeAHalfCharacter) {
  // At one byte a letter, the 19-byte limit keeps "a" to "s".
  EXPECT_EQ(CutAtCharacter("abcdefghijklmnopqrstuvwxyz", kEntryBoxBytes), "abcdefghijklmnopqrs");
  // 19 bytes would end inside the seventh three-byte character.
  const std::string kanji = "日本語の拡張子です";  // 9 characters, 27 bytes
  EXPECT_EQ(CutAtCharacter(kanji, kEntryBoxBytes), "日本語の拡張");
  // The sixth Japanese character would end at byte 20, one over the limit, so the cut falls back
  // to 17.
  EXPECT_EQ(CutAtCharacter("ab日本語の拡張子", kEntryBoxBytes), "ab日本語の拡");  // 2 + 15 = 17 bytes
  EXPECT_EQ(CutAtCharacter("short", kEntryBoxBytes), "short");
}

}  // namespace
