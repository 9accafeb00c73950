#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FolderPaths.h"

namespace {

TEST(FolderPathsTest, SplitsAtTheFirstSlashWithTheRootAsFirstName) {
  struct Case {
    const char* path;
    const char* name;
    const char* rest;
  } cases[] = {
      {"/home/me/", "/", "home/me/"},
      {"home/me/", "home", "me/"},
      {"me/", "me", ""},
      {"/", "/", ""},
      {"no-slash", "", ""},        // the last name must be followed by '/'
      {"//x/", "/", "/x/"},        // then an empty name, which matches nothing
      {"a\\b/c/", "a\\b", "c/"},   // a backslash is an ordinary character
      {"表示/ソース/", "表示", "ソース/"},
  };
  for (const Case& c : cases) {
    auto [name, rest] = SplitFirstComponent(c.path);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(rest, c.rest) << c.path;
  }
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> paths;
  for (int i = 1; i <= count; ++i) paths.push_back("/f" + std::to_string(i) + "/");
  return paths;
}

TEST(FolderPathsTest, HistoryKeepsTwentyMostRecentFirst) {
  std::vector<std::string> history;
  for (const std::string& path : Numbered(21)) history = PushFolderHistory(history, path);
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history.front(), "/f21/");
  EXPECT_EQ(history.back(), "/f2/");  // the first one chosen was pushed out
}

TEST(FolderPathsTest, HistoryMovesAChosenEntryToTheFrontAndKeepsCase) {
  std::vector<std::string> history = {"/a/", "/b/", "/c/"};
  history = PushFolderHistory(history, "/c/");
  EXPECT_EQ(history, (std::vector<std::string>{"/c/", "/a/", "/b/"}));
  history = PushFolderHistory(history, "/A/");
  EXPECT_EQ(history, (std::vector<std::string>{"/A/", "/c/", "/a/", "/b/"}));
}

TEST(FolderPathsTest, HistoryDropsEmptyEntriesAndReadsOnlyTheFirstTwenty) {
  std::vector<std::string> entries = Numbered(25);
  entries.insert(entries.begin() + 1, "");
  // Only the first 20 entries are read ("/f1/" to "/f19/" and the empty one,
  // which is dropped); "/f22/" stands beyond them, so it is new to the history.
  std::vector<std::string> history = PushFolderHistory(entries, "/f22/");
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history[0], "/f22/");
  EXPECT_EQ(history[1], "/f1/");
  EXPECT_EQ(history[2], "/f2/");
  EXPECT_EQ(history[19], "/f19/");
}

}  // namespace
