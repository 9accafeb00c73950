#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <vector>

#include "app/IdleDriver.h"
#include "engine/SokuroJDoc.h"
#include "frames/MainFrame.h"
#include "tests/app/AppFixture.h"

namespace {

// A driver whose handler records the counts and asks for no more at `last`.
struct Recorder {
  explicit Recorder(int last)
      : driver([this, last](int count) {
          counts.push_back(count);
          return count != last;
        }) {}
  std::vector<int> counts;
  CIdleDriver driver;
};

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

TEST(IdleDriverTest, APeriodCountsUpUntilTheHandlerWantsNoMore) {
  Recorder r(5);
  r.driver.Kick();  // not started: nothing
  QTest::qWait(20);
  EXPECT_TRUE(r.counts.empty());

  r.driver.Start();
  r.driver.Kick();
  ASSERT_TRUE(AppFixture::WaitFor([&] { return !r.driver.InPeriod(); }, 2000));
  EXPECT_EQ(r.counts, Range(0, 5));
  // Nothing more happens until the next counted event.
  QTest::qWait(30);
  EXPECT_EQ(r.counts.size(), 6u);
}

TEST(IdleDriverTest, InputStartsANewPeriodAtZero) {
  Recorder r(3);
  r.driver.Start();
  QLineEdit edit;
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QTest::qWait(20);
  r.counts.clear();

  QTest::keyClick(&edit, Qt::Key_A);
  ASSERT_TRUE(AppFixture::WaitFor([&] { return r.counts.size() >= 4 && !r.driver.InPeriod(); }, 2000));
  EXPECT_EQ(r.counts.front(), 0);
  EXPECT_EQ(r.counts.back(), 3);

  // Painting does not count.
  r.counts.clear();
  edit.update();
  QTest::qWait(30);
  EXPECT_TRUE(r.counts.empty());
}

TEST(IdleDriverTest, AMouseMoveCountsOnlyToANewPosition) {
  Recorder r(0);
  r.driver.Start();
  QLineEdit edit;
  edit.resize(200, 40);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QTest::mouseMove(&edit, QPoint(10, 10));
  QTest::qWait(20);
  r.counts.clear();
  QTest::mouseMove(&edit, QPoint(10, 10));
  QTest::qWait(20);
  EXPECT_TRUE(r.counts.empty());
  QTest::mouseMove(&edit, QPoint(30, 12));
  ASSERT_TRUE(AppFixture::WaitFor([&] { return !r.counts.empty(); }, 2000));
}

TEST(IdleDriverTest, AModalBoxPausesIdleProcessing) {
  Recorder r(100000);  // a period that would go on and on
  r.driver.Start();
  int countsWhileOpen = -1;
  QTimer::singleShot(0, [&] {
    auto* box = new QMessageBox(QMessageBox::Information, "Sokuro", "modal");
    box->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(50, [&, box] {
      const auto before = r.counts.size();
      QTimer::singleShot(50, [&, box, before] {
        countsWhileOpen = static_cast<int>(r.counts.size() - before);
        box->accept();
      });
    });
    r.driver.Kick();
    box->exec();
  });
  ASSERT_TRUE(AppFixture::WaitFor([&] { return countsWhileOpen >= 0; }, 3000));
  EXPECT_EQ(countsWhileOpen, 0);
  r.driver.Stop();
}

// The application's idle handler: a slice of the scans at count 10 of each
// period, and one period after another while a scan has work.
class IdlePumpTest : public AppFixture {};

TEST_F(IdlePumpTest, ASliceAtCountTenThenThePaneFollows) {
  TempTree folder;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) folder.WriteFile(name, "x");
  auto& engineDocs = App().Documents();
  ASSERT_EQ(engineDocs.size(), 1u);
  auto* scan = dynamic_cast<CSokuroJDoc*>(engineDocs.front());
  ASSERT_NE(scan, nullptr);
  App().IdleDriver().Stop();
  ReadInTurn();
  scan->StartScan(folder.Root(), nullptr);
  ASSERT_EQ(scan->m_scanQueue.size(), 4u);
  EXPECT_TRUE(App().ScanWorkPending());

  // Counts 0 to 9 leave the queue alone; 10 takes the small folder whole,
  // and the message pane shows the path handled last at once.
  for (int count = 0; count <= 9; ++count) EXPECT_TRUE(App().OnIdle(count)) << count;
  EXPECT_EQ(scan->m_scanQueue.size(), 4u);
  EXPECT_TRUE(App().OnIdle(10));
  EXPECT_TRUE(scan->m_scanQueue.empty());
  EXPECT_TRUE(QString::fromStdString(App().m_strCurrentFile).startsWith(QString::fromStdString(folder.Root())));
  EXPECT_EQ(Frame().Pane(0)->text(), QString::fromStdString(App().m_strCurrentFile));
  for (int count = 11; count <= 19; ++count) EXPECT_TRUE(App().OnIdle(count)) << count;
  EXPECT_FALSE(App().OnIdle(20));
  // One more period is wanted: its pump call finds nothing and says "end".
  EXPECT_TRUE(App().ScanWorkPending());
  App().OnIdle(10);
  EXPECT_FALSE(App().ScanWorkPending());
  EXPECT_EQ(Frame().Pane(0)->text(), "end");
}

TEST(IdleDriverTest, PendingWorkStartsTheNextPeriodAtOnce) {
  int work = 3;  // periods still wanted
  std::vector<int> counts;
  CIdleDriver driver(
      [&](int count) {
        counts.push_back(count);
        if (count == 2) --work;
        return count != 2;
      },
      [&] { return work > 0; });
  driver.Start();
  driver.Kick();
  ASSERT_TRUE(AppFixture::WaitFor([&] { return work == 0 && !driver.InPeriod(); }, 2000));
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
  QTest::qWait(30);  // no work left: nothing runs until the next counted event
  EXPECT_EQ(counts.size(), 9u);
}

}  // namespace
