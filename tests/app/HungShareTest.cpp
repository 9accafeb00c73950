// The window on a share whose server went away (a FUSE mount of
// tests/support/slowfs.py whose opens and reads stop being answered): reads
// that never return never hold up the window. 中止, another scan, closing
// the window and ending the program all work while they hang.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/SokuroJDoc.h"
#include "folders/FvFile.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "tests/app/AppFixture.h"
#include "tests/support/SlowShare.h"

namespace {

const std::string kSjis = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7";

class HungShareTest : public AppFixture {
 protected:
  CSokuroJDoc& Doc() { return Frame().ChildFrames().at(0)->Document(); }
  FvFile& Folders() { return *Frame().ChildFrames().at(0)->FileView(); }
  void Choose(const std::string& folder) { Doc().StartScan(folder, &Folders()); }
  QString Pane0() { return Frame().Pane(0)->text(); }
  bool ScansDone() { return !App().ScanWorkPending() && Pane0() == "end"; }
  // Waiting for a file of the share (not for its listing, which is answered):
  // entries queued, none can be taken.
  bool Stuck(const std::string& share) {
    const std::string& current = App().m_strCurrentFile;
    return App().HasQueuedEntries() && !App().CanStep() && current.size() > share.size() &&
           current.rfind(share, 0) == 0;
  }
  // Stuck, and still so half a second later, while the window has handled
  // events all the while.
  bool StaysStuck(const std::string& share) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (!WaitFor([&] { return Stuck(share); }, 10000)) return false;
      if (!WaitFor([&] { return !Stuck(share); }, 500)) return true;
    }
    return false;
  }
  static double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

TEST_F(HungShareTest, StopAnotherScanClosingAndTheEndAllWork) {
  TempTree source, local;
  for (int i = 0; i < 40; ++i) source.WriteFile("f" + std::to_string(i) + ".txt", kSjis);
  for (int i = 0; i < 12; ++i) local.WriteFile("l" + std::to_string(i) + ".txt", kSjis);
  SlowShare share(source.Root(), 0, 0);  // listed, but no open or read is answered
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
  ASSERT_TRUE(WaitFor([&] { return !App().ScanWorkPending(); }, 20000));  // the home folder

  Choose(share.Root());
  ASSERT_TRUE(StaysStuck(share.Root()));
  // The pane names the file waited for.
  EXPECT_TRUE(Doc().m_scanResults.empty());
  EXPECT_EQ(Pane0().toStdString().rfind(share.Root(), 0), 0u) << Pane0().toStdString();

  auto start = std::chrono::steady_clock::now();
  Folders().StopButton()->click();  // 中止
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 10000));
  std::printf("中止 on the hung share: \"end\" after %.1f ms\n", MsSince(start));

  // Another scan in the same window, while readers stay stuck on the share.
  Choose(local.Root());
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 20000));
  EXPECT_EQ(Doc().m_scanResults.size(), 12u);

  // Stuck again, then the window is closed, then the program ends.
  Choose(share.Root());
  ASSERT_TRUE(StaysStuck(share.Root()));
  start = std::chrono::steady_clock::now();
  Frame().ChildFrames().at(0)->close();
  ASSERT_TRUE(WaitFor([&] { return Frame().ChildFrames().isEmpty(); }, 10000));
  EXPECT_FALSE(App().HasQueuedEntries());
  std::printf("closing the window on the hung share: %.1f ms\n", MsSince(start));
  start = std::chrono::steady_clock::now();
  Stop();
  std::printf("ending the program: %.1f ms\n", MsSince(start));
}

// A file whose reads never answer among others: the window waits for it
// with its path in the message pane, gives it up after the read timeout and
// shows nothing for it, and finds every other file. No input reaches the
// window meanwhile and the readers raise no signal for the hung file, so the
// pump call that gives it up comes from the status bar's one-second clock.
TEST_F(HungShareTest, AFileThatNeverAnswersIsPassedOverAfterTheTimeout) {
  TempTree source;
  for (int i = 0; i < 12; ++i) source.WriteFile("f" + std::to_string(i) + ".txt", kSjis);
  SlowShare share(source.Root(), 0, {"--hang-reads", "f7.txt"});
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
  ASSERT_TRUE(WaitFor([&] { return !App().ScanWorkPending(); }, 20000));  // the home folder
  App().SetReadTimeout(std::chrono::seconds(2));

  Choose(share.Root());
  const std::string hung = share.Root() + "f7.txt";
  ASSERT_TRUE(WaitFor([&] { return Stuck(share.Root()) && Pane0().toStdString() == hung; }, 10000))
      << Pane0().toStdString();
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 20000));
  EXPECT_EQ(Doc().m_scanResults.size(), 11u);
  for (const CResultRecord& r : Doc().m_scanResults) EXPECT_NE(r.m_strFile, hung);
}

}  // namespace
