// Reading ahead on reader threads changes when the disk is read, never what a
// scan finds: the same findings in the same order, the same hints, the same
// entries reported unreadable, whatever the number of readers and whether
// steps wait for their data or are put off.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "tests/engine/ReadAheadScan.h"
#include "tests/engine/RecordingView.h"
#include "tests/support/TempTree.h"

namespace {

const std::string kSjis = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7";
const std::string kJis = "abc \x1b$BF|K\\8l\x1b(B end";
const std::string kUtf16 = std::string("\xe5\x65\x2c\x67\x9e\x8a", 6);

// Files of every kind the detection tells apart, hidden entries, filtered
// extensions, links to files and folders, a loop, a dangling link, a FIFO and
// an empty file, over three levels.
void MakeMixedTree(TempTree& tree) {
  tree.WriteFile("a.txt", kSjis);
  tree.WriteFile("b.log", "plain ascii");
  tree.WriteFile("c", kJis);
  tree.WriteFile("d.exe", kSjis);
  tree.WriteFile("empty.txt", "");
  tree.WriteFile(".hidden.txt", kSjis);
  tree.WriteFile("u16.txt", kUtf16);
  tree.MakeFifo("pipe.txt");
  tree.Symlink(tree.Path("a.txt"), "link-to-a.txt");
  tree.Symlink(tree.Path("missing.txt"), "dangling.txt");
  for (int i = 0; i < 40; ++i)
    tree.WriteFile("many/f" + std::to_string(i) + ".txt", i % 3 ? kSjis : kJis);
  tree.WriteFile("sub/one.txt", kJis + kSjis);
  tree.WriteFile("sub/deeper/two.dat", kUtf16);
  tree.WriteFile("sub/deeper/.git/x.txt", kSjis);
  tree.Symlink(tree.Root(), "sub/loop");
  tree.Symlink(tree.Path("sub/deeper"), "to-deeper");
}

// threads (0: none), steps wait, subfolders
using Setup = std::tuple<int, bool, bool>;

class SameScan : public ::testing::TestWithParam<Setup> {};

TEST_P(SameScan, AsReadingInTurn) {
  const auto [threads, stepsWait, subfolders] = GetParam();
  TempTree tree;
  MakeMixedTree(tree);
  const ScanTranscript serial = ScanOnce(tree.Root(), subfolders, 0, true);
  ASSERT_FALSE(serial.results.empty());
  ASSERT_FALSE(serial.unreadable.empty());  // the dangling link
  const ScanTranscript ahead = ScanOnce(tree.Root(), subfolders, threads, stepsWait);
  EXPECT_EQ(ahead.hints, serial.hints);
  EXPECT_EQ(ahead.results, serial.results);
  EXPECT_EQ(ahead.unreadable, serial.unreadable);
}

INSTANTIATE_TEST_SUITE_P(ReadAheadTest, SameScan,
                         ::testing::Combine(::testing::Values(1, 2, 16), ::testing::Bool(),
                                            ::testing::Bool()));

// A window's scan has its first folder listed by the pump, off the caller's
// thread; sokuro-scan's is listed at once, as without read-ahead.
TEST(ReadAheadTest, OnlyAScanWhoseStepsArePutOffQueuesItsFirstFolder) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjis);
  for (const bool stepsWait : {true, false}) {
    CScanEngine engine;
    engine.SetReadAhead(4, stepsWait);
    CSokuroJDoc doc(engine);
    const ListResult result = doc.StartScan(tree.Root(), nullptr);
    ASSERT_EQ(doc.m_scanQueue.size(), 1u);
    if (stepsWait) {
      EXPECT_EQ(result, ListResult::kListed);
      EXPECT_EQ(doc.m_scanQueue.front().m_strPath, tree.Path("a.txt"));
    } else {
      EXPECT_EQ(result, ListResult::kQueued);
      EXPECT_EQ(doc.m_scanQueue.front().m_strPath, tree.Root());
      EXPECT_TRUE(doc.m_scanQueue.front().m_bStart);
    }
    PumpUntilDone(engine);
    EXPECT_EQ(doc.m_scanResults.size(), 1u);
  }
}

// The window watches the readers' descriptor for as long as it runs: changing
// the number of readers keeps it, and it goes on signalling.
TEST(ReadAheadTest, TheSignalIsOneDescriptorForTheEngineLifetime) {
  TempTree tree;
  for (int i = 0; i < 20; ++i) tree.WriteFile("f" + std::to_string(i) + ".txt", kSjis);
  CScanEngine engine;
  EXPECT_EQ(engine.ReadAheadSignal(), -1);
  engine.SetReadAhead(2, false);
  const int fd = engine.ReadAheadSignal();
  ASSERT_GE(fd, 0);
  CSokuroJDoc doc(engine);
  doc.StartScan(tree.Root(), nullptr);
  for (const int threads : {0, 5, 1}) {
    for (int i = 0; i < 3; ++i) engine.PumpScans();
    engine.SetReadAhead(threads, false);
    EXPECT_EQ(engine.ReadAheadSignal(), fd) << threads;
  }
  PumpUntilDone(engine);  // waits on the descriptor whenever no step can be taken
  EXPECT_EQ(doc.m_scanResults.size(), 20u);
}

// The options may change while heads are in flight: the filter and the
// subfolder switch as they stand when the pump takes an entry decide.
TEST(ReadAheadTest, TheFilterAndTheSwitchCountWhenTheEntryIsTaken) {
  TempTree tree;
  for (int i = 0; i < 30; ++i) tree.WriteFile("t" + std::to_string(i) + ".txt", kSjis);
  for (int i = 0; i < 30; ++i) tree.WriteFile("l" + std::to_string(i) + ".log", kSjis);
  tree.WriteFile("zsub/inner.txt", kSjis);
  CScanEngine engine;
  engine.SetReadAhead(4, false);
  CSokuroJDoc doc(engine);
  engine.m_nHowSh = CScanEngine::kHowShInclude;
  engine.m_yList = {"TXT"};  // .log files are not read ahead
  doc.StartScan(tree.Root(), nullptr);
  // The first folder is listed and the first reads are asked for.
  while (doc.m_scanQueue.size() < 61 || doc.m_scanQueue.front().m_bStart) {
    engine.PumpScans();
    WaitForSignal(engine);
  }
  // Now .log counts and .txt does not; subfolders are wanted.
  engine.m_yList = {"LOG"};
  doc.m_bSubfolders = 1;
  PumpUntilDone(engine);
  ASSERT_EQ(doc.m_scanResults.size(), 30u);
  for (const CResultRecord& r : doc.m_scanResults)
    EXPECT_EQ(r.m_strFile.substr(r.m_strFile.size() - 4), ".log") << r.m_strFile;
  // The subfolder was listed, its .txt file turned away.
  EXPECT_EQ(engine.m_strCurrentFile, "");
}

// 中止 empties the queue; a new scan starts another lane: nothing read for
// the old scan reaches the new one, and the reads still queued are dropped.
TEST(ReadAheadTest, StoppingAndANewScanDiscardOutstandingReads) {
  TempTree first, second;
  for (int i = 0; i < 200; ++i) first.WriteFile("f" + std::to_string(i) + ".txt", kSjis);
  second.WriteFile("only.txt", kJis);
  CScanEngine engine;
  engine.SetReadAhead(2, false);
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  doc.StartScan(first.Root(), nullptr);
  for (int i = 0; i < 5; ++i) engine.PumpScans();
  doc.m_scanQueue.clear();  // 中止
  const std::size_t found = doc.m_scanResults.size();
  const int hints = view.Count(CSokuroJDoc::kHintFileScanned);
  engine.PumpScans();
  EXPECT_EQ(engine.m_strCurrentFile, "");
  EXPECT_EQ(doc.m_scanResults.size(), found);  // findings made so far stay
  EXPECT_EQ(view.Count(CSokuroJDoc::kHintFileScanned), hints);

  doc.StartScan(first.Root(), nullptr);
  for (int i = 0; i < 3; ++i) engine.PumpScans();
  doc.StartScan(second.Root(), nullptr);
  PumpUntilDone(engine);
  ASSERT_EQ(doc.m_scanResults.size(), 1u);
  EXPECT_EQ(doc.m_scanResults.front().m_strFile, second.Path("only.txt"));
}

// Two windows scanning at once: with steps that wait, they take turns entry
// by entry exactly as without read-ahead; with steps put off, a document
// waiting for its data lets the other go first, so only each one's own
// sequence is the same.
TEST(ReadAheadTest, TwoDocumentsScanSideBySide) {
  TempTree a, b;
  MakeMixedTree(a);
  for (int i = 0; i < 25; ++i) b.WriteFile("x" + std::to_string(i) + ".txt", kUtf16);
  struct Logs {
    std::vector<std::string> joint, ofA, ofB;
  };
  auto scanBoth = [&](int threads, bool stepsWait) {
    CScanEngine engine;
    engine.SetReadAhead(threads, stepsWait);
    CSokuroJDoc docA(engine), docB(engine);
    Logs logs;
    LoggingView viewA("A", docA, logs.joint, logs.ofA), viewB("B", docB, logs.joint, logs.ofB);
    docA.m_bSubfolders = 1;
    docA.StartScan(a.Root(), nullptr);
    docB.StartScan(b.Root(), nullptr);
    PumpUntilDone(engine);
    return logs;
  };
  const Logs serial = scanBoth(0, true);
  ASSERT_GT(serial.ofA.size(), 40u);
  EXPECT_EQ(scanBoth(3, true).joint, serial.joint);
  const Logs putOff = scanBoth(3, false);
  EXPECT_EQ(putOff.ofA, serial.ofA);
  EXPECT_EQ(putOff.ofB, serial.ofB);
}

}  // namespace
