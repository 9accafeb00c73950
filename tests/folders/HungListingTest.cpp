// The folder tree beside and around a share whose server went away (a FUSE
// mount of tests/support/slowfs.py that answers nothing at all): its listing
// never comes, and the window goes on without it. The folder waits with its
// expand button, the status bar names it, other folders are followed and
// scanned, and closing the window and the program take effect at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLabel>
#include <chrono>
#include <cstdio>
#include <string>

#include "frames/MainFrame.h"
#include "res/Resource.h"
#include "tests/folders/FolderViewFixture.h"
#include "tests/support/SlowShare.h"

namespace {

constexpr const char* kShiftJisText = "abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5 text\n";  // 日本語で

class HungListingTest : public FolderViewFixture {
 protected:
  // The real program's wait: what a user meets.
  std::chrono::milliseconds FolderListingWait() const override {
    return CSokuroJApp::kFolderListingWait;
  }
  static double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  bool ScanEnded() { return !App().HasQueuedEntries() && Frame().Pane(0)->text() == "end"; }
};

TEST_F(HungListingTest, AFolderThatNeverAnswersWaitsAndEverythingElseWorks) {
  TempTree source;
  source.WriteFile("inner/x.txt", kShiftJisText);
  SlowShare share(source.Root(), 0, {"--hang-all", "*"});  // the mount's root included
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
  // The mount point "mnt" beside a local folder, and both in the folder
  // around them.
  const std::string around = share.Root().substr(0, share.Root().size() - 4);
  const std::string local = around + "local/";
  const std::string hung = share.Root();
  ASSERT_EQ(mkdir(local.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((local + "sub").c_str(), 0700), 0);
  for (const std::string& file : {local + "a.txt", around + "b.txt"}) {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kShiftJisText, f);
    std::fclose(f);
  }

  // Beside: the window starts on the local folder, whose neighbour's
  // listing is asked for and never comes.
  SaveStartFolder(local);
  auto start = std::chrono::steady_clock::now();
  Start();
  std::printf("window up with the hung share beside: %.1f ms\n", MsSince(start));
  ASSERT_TRUE(WaitFor([&] { return ScanEnded(); }, 20000));
  EXPECT_EQ(SelectedPath(View()), local);
  EXPECT_EQ(FindingFiles(Doc()), std::vector<std::string>{local + "a.txt"});
  QTreeWidgetItem* mount = FindItem(View(), hung);
  ASSERT_NE(mount, nullptr);
  EXPECT_TRUE(App().FolderTree().IsBeingListed(*FvFile::PositionOf(mount)));
  EXPECT_EQ(mount->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_EQ(mount->data(0, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("読み込み中"));
  // The listing is named in the status bar once "end" has shown a while.
  ASSERT_TRUE(WaitFor([&] { return Frame().Pane(0)->text().contains(QString::fromStdString(hung)); },
                      20000))
      << Frame().Pane(0)->text().toStdString();
  EXPECT_TRUE(Frame().Pane(0)->text().startsWith(QStringLiteral("フォルダーを読み込み中")));

  // Opening the hung folder shows nothing below it and holds nothing up.
  start = std::chrono::steady_clock::now();
  mount->setExpanded(true);
  std::printf("opening the hung folder: %.1f ms\n", MsSince(start));
  EXPECT_EQ(mount->childCount(), 0);

  // Inside: the folder around it, chosen from the tree, is scanned; its
  // neighbours' listings come and the local folder's subfolder is in place.
  ClickItem(View(), around);
  EXPECT_EQ(Doc().m_strFolder, around);
  ASSERT_TRUE(WaitFor([&] { return ScanEnded(); }, 20000));
  EXPECT_EQ(FindingFiles(Doc()), std::vector<std::string>{around + "b.txt"});
  QTreeWidgetItem* localItem = FindItem(View(), local);
  ASSERT_NE(localItem, nullptr);
  ASSERT_TRUE(WaitFor([&] { return localItem->childCount() == 1; }, 5000));

  // A second window follows its path past the hung folder too.
  Frame().Execute(res::kIdFileNew);
  ASSERT_TRUE(WaitFor([&] { return !View().IsFollowingPath() && SelectedPath(View()) == local; }, 5000));

  start = std::chrono::steady_clock::now();
  Frame().ActiveChild()->close();
  std::printf("closing a window: %.1f ms\n", MsSince(start));
  start = std::chrono::steady_clock::now();
  Stop();
  std::printf("ending the program: %.1f ms\n", MsSince(start));
}

}  // namespace
