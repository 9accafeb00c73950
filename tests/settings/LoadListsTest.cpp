// The desktop program's start-up rule for the extension lists: the default
// lists are written only when all 30 stored list strings are empty.
#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "tests/settings/StoreFile.h"
#include "tests/support/TempTree.h"

namespace {

using S = CSettings;
using List = CScanEngine::ExtensionList;

// An empty vector, because trailing empty slots are dropped when a list is read.
const List kNoList{};
const List kExeDllBmp{"EXE", "DLL", "BMP"};
const List kNullLogTxt{"[NULL]", "LOG", "TXT"};

class LoadLists : public ::testing::Test {
 protected:
  TempTree tree;
  const std::string path = tree.Path("SokuroJ.conf");
};

TEST_F(LoadLists, EmptyStoreGetsTheDefaultListsWrittenAndReturned) {
  // The temporary store is destroyed at the end of this statement and writes its changes then, so
  // the file can be read below.
  const S::ListSettings loaded = CSettings(path).LoadLists();
  EXPECT_EQ(loaded.nList, kExeDllBmp);
  EXPECT_EQ(loaded.yList, kNullLogTxt);
  EXPECT_EQ(loaded.rList, kNullLogTxt);
  EXPECT_EQ(loaded.edType, S::kEdTypeNotepad);
  EXPECT_EQ(loaded.howSh, S::kHowShExclude);

  const std::string written = FileBytes(path);
  CSettings reopened(path);
  // Reading with -1 instead of the usual default shows that the value is really in the file.
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeNotepad);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kHowSh, -1), S::kHowShExclude);
  EXPECT_EQ(reopened.ReadInt(S::kOption, S::kSkipBinary, -1), 1);
  // Three entries fill nList0 to nList2, and the next slot is left absent, not stored as an empty
  // string.
  EXPECT_EQ(reopened.ReadString(S::kSettings, "nList3", "absent"), "absent");
  const S::ListSettings stored = reopened.ReadLists();
  EXPECT_EQ(stored.nList, kExeDllBmp);
  EXPECT_EQ(stored.yList, kNullLogTxt);
  EXPECT_EQ(stored.rList, kNullLogTxt);

  // The next start finds the lists and writes nothing.
  EXPECT_EQ(reopened.LoadLists().nList, kExeDllBmp);
  // Sync would write any pending change, so the comparison below also catches one still held in
  // memory.
  reopened.Sync();
  EXPECT_EQ(FileBytes(path), written);
}

TEST_F(LoadLists, OnlyTheThirdListStoredKeepsTheOtherListsEmpty) {
  // One filled slot out of 30 is enough to stop the defaults, even in the last of the three lists.
  CSettings(path).WriteString(S::kSettings, "rList0", "TXT");
  const std::string before = FileBytes(path);

  const S::ListSettings loaded = CSettings(path).LoadLists();
  EXPECT_EQ(loaded.nList, kNoList);
  EXPECT_EQ(loaded.yList, kNoList);
  EXPECT_EQ(loaded.rList, List{"TXT"});
  // The modes take their read defaults here and, as the last check shows, are not stored.
  EXPECT_EQ(loaded.edType, S::kEdTypeDefault);
  EXPECT_EQ(loaded.howSh, S::kHowShDefault);
  EXPECT_EQ(FileBytes(path), before);
}

TEST_F(LoadLists, EmptyListsWithStoredModesGetTheDefaultListsAndKeepTheModes) {
  {
    CSettings store(path);
    store.WriteInt(S::kSettings, S::kEdType, S::kEdTypeNamed);
    store.WriteInt(S::kSettings, S::kHowSh, S::kHowShInclude);
    store.WriteInt(S::kOption, S::kSkipBinary, 0);
    // An empty string counts like an absent one, so all 30 are still empty and the default lists
    // apply.
    store.WriteString(S::kSettings, "nList0", "");  // present but empty
  }

  const S::ListSettings loaded = CSettings(path).LoadLists();
  EXPECT_EQ(loaded.nList, kExeDllBmp);
  EXPECT_EQ(loaded.yList, kNullLogTxt);
  EXPECT_EQ(loaded.edType, S::kEdTypeNamed);
  EXPECT_EQ(loaded.howSh, S::kHowShInclude);
  EXPECT_EQ(loaded.skipBinary, 0);

  CSettings reopened(path);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kEdType, -1), S::kEdTypeNamed);
  EXPECT_EQ(reopened.ReadInt(S::kSettings, S::kHowSh, -1), S::kHowShInclude);
  EXPECT_EQ(reopened.ReadInt(S::kOption, S::kSkipBinary, -1), 0);
  EXPECT_EQ(reopened.ReadString(S::kSettings, "nList0", ""), "EXE");
}

}  // namespace
