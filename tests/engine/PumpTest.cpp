#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "tests/engine/Pumping.h"
#include "tests/engine/RecordingView.h"
#include "tests/support/TempTree.h"

namespace {

const std::string kSjis4 = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5";

// root: three files and one subfolder holding two more files.
void MakeTree(TempTree& tree) {
  tree.WriteFile("one.txt", kSjis4);
  tree.WriteFile("two.txt", "ascii");
  tree.WriteFile("three.exe", kSjis4);
  tree.WriteFile("sub/four.txt", kSjis4);
  tree.WriteFile("sub/deeper/five.txt", kSjis4);
}

TEST(PumpTest, WithoutSubfoldersTheSubfolderIsDroppedSilently) {
  TempTree tree;
  MakeTree(tree);
  TracingEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  doc.StartScan(tree.Root(), nullptr);
  EXPECT_EQ(PumpToEnd(engine), 4);  // three files, one folder
  EXPECT_EQ(view.Count(CSokuroJDoc::kHintFileScanned), 3);
  EXPECT_EQ(engine.examined.size(), 3u);
  ASSERT_EQ(doc.m_scanResults.size(), 1u);  // three.exe is filtered out, two.txt is ASCII
  EXPECT_EQ(doc.m_scanResults.front().m_strFile, tree.Path("one.txt"));
}

TEST(PumpTest, WithSubfoldersTheScanIsBreadthFirst) {
  TempTree tree;
  MakeTree(tree);
  TracingEngine engine;
  CSokuroJDoc doc(engine);
  doc.m_bSubfolders = 1;
  doc.StartScan(tree.Root(), nullptr);
  EXPECT_EQ(PumpToEnd(engine), 7);  // five files, two folders
  ASSERT_EQ(engine.examined.size(), 5u);
  // The root's own files first, in the file system's order, then level by level.
  std::vector<std::string> rootFiles(engine.examined.begin(), engine.examined.begin() + 3);
  std::sort(rootFiles.begin(), rootFiles.end());
  EXPECT_EQ(rootFiles, (std::vector<std::string>{tree.Path("one.txt"), tree.Path("three.exe"),
                                                 tree.Path("two.txt")}));
  EXPECT_EQ(engine.examined[3], tree.Path("sub/four.txt"));
  EXPECT_EQ(engine.examined[4], tree.Path("sub/deeper/five.txt"));
  EXPECT_EQ(doc.m_scanResults.size(), 3u);
}

TEST(PumpTest, CurrentFileFollowsTheLastEntryAndEmptiesAtTheEnd) {
  TempTree tree;
  tree.WriteFile("only.txt", "x");
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  doc.StartScan(tree.Root(), nullptr);
  engine.PumpScans();
  EXPECT_EQ(engine.m_strCurrentFile, tree.Path("only.txt"));
  engine.PumpScans();
  EXPECT_EQ(engine.m_strCurrentFile, "");
}

TEST(PumpTest, TwoDocumentsAdvanceAlternately) {
  TempTree a, b;
  a.WriteFile("a1.txt", kSjis4);
  a.WriteFile("a2.txt", kSjis4);
  b.WriteFile("b1.txt", kSjis4);
  b.WriteFile("b2.txt", kSjis4);
  b.WriteFile("b3.txt", kSjis4);
  TracingEngine engine;
  CSokuroJDoc first(engine), second(engine);
  first.StartScan(a.Root(), nullptr);
  second.StartScan(b.Root(), nullptr);

  engine.PumpScans();
  EXPECT_EQ(first.m_scanQueue.size(), 1u);
  EXPECT_EQ(second.m_scanQueue.size(), 2u);
  ASSERT_EQ(engine.examined.size(), 2u);
  EXPECT_EQ(engine.examined[0].rfind(a.Root(), 0), 0u);  // first document's entry first
  EXPECT_EQ(engine.m_strCurrentFile, engine.examined[1]);  // the later document's entry
  EXPECT_EQ(engine.m_strCurrentFile.rfind(b.Root(), 0), 0u);

  engine.PumpScans();
  engine.PumpScans();  // the first document is done; the second goes on alone
  EXPECT_TRUE(first.m_scanQueue.empty());
  EXPECT_TRUE(second.m_scanQueue.empty());
  EXPECT_EQ(first.m_scanResults.size(), 2u);
  EXPECT_EQ(second.m_scanResults.size(), 3u);
}

// A slice of steps keeps every step's rules: the documents take turns entry
// by entry, and it stops when the queues are empty or the budget is spent.
TEST(PumpTest, ASliceTakesTurnsAndStopsAtTheEndOrTheBudget) {
  TempTree a, b;
  for (const char* name : {"a1.txt", "a2.txt", "a3.txt"}) a.WriteFile(name, kSjis4);
  b.WriteFile("b1.txt", kSjis4);
  TracingEngine sliced, stepped;
  CSokuroJDoc first(sliced), second(sliced), firstAgain(stepped), secondAgain(stepped);
  first.StartScan(a.Root(), nullptr);
  second.StartScan(b.Root(), nullptr);
  firstAgain.StartScan(a.Root(), nullptr);
  secondAgain.StartScan(b.Root(), nullptr);
  EXPECT_TRUE(sliced.HasQueuedEntries());

  // A budget already spent still takes the one step of a pump call.
  sliced.PumpScansFor(std::chrono::steady_clock::duration::zero());
  EXPECT_EQ(sliced.examined.size(), 2u);
  EXPECT_EQ(first.m_scanQueue.size(), 2u);
  EXPECT_TRUE(second.m_scanQueue.empty());

  // A long budget runs to the end and no further: the last path stays for
  // the status bar, the call that finds nothing is the next slice's.
  sliced.PumpScansFor(std::chrono::hours(1));
  EXPECT_FALSE(sliced.HasQueuedEntries());
  EXPECT_EQ(sliced.m_strCurrentFile, a.Path("a3.txt"));
  PumpToEnd(stepped);
  EXPECT_EQ(sliced.examined, stepped.examined);  // the same order as call by call

  // Inside a pump call (a view's handler, say) a slice does nothing at all.
  first.StartScan(a.Root(), nullptr);
  sliced.m_bPumpBusy = 1;
  sliced.PumpScansFor(std::chrono::hours(1));
  EXPECT_EQ(first.m_scanQueue.size(), 3u);
  sliced.m_bPumpBusy = 0;
}

TEST(PumpTest, StoppingKeepsTheFindingsSoFar) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjis4);
  tree.WriteFile("b.txt", kSjis4);
  tree.WriteFile("c.txt", kSjis4);
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  doc.StartScan(tree.Root(), nullptr);
  engine.PumpScans();
  doc.m_scanQueue.clear();  // what the stop button does
  engine.PumpScans();
  EXPECT_EQ(view.Count(CSokuroJDoc::kHintFileScanned), 1);
  EXPECT_EQ(doc.m_scanResults.size(), 1u);
  EXPECT_EQ(engine.m_strCurrentFile, "");
}

TEST(PumpTest, SubfolderSwitchAffectsOnlyFoldersMetAfterwards) {
  TempTree tree;
  tree.WriteFile("early/a.txt", kSjis4);
  tree.WriteFile("late/b.txt", kSjis4);
  TracingEngine engine;
  CSokuroJDoc doc(engine);
  doc.StartScan(tree.Root(), nullptr);
  ASSERT_EQ(doc.m_scanQueue.size(), 2u);
  const std::string dropped = doc.m_scanQueue.front().m_strPath;
  engine.PumpScans();  // the first folder is dropped
  doc.m_bSubfolders = 1;
  PumpToEnd(engine);
  // Only the folder still queued when the switch was turned on was listed.
  ASSERT_EQ(engine.examined.size(), 1u);
  EXPECT_NE(engine.examined[0].rfind(dropped, 0), 0u);
}

TEST(PumpTest, NestedCallDoesNothing) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjis4);
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  doc.StartScan(tree.Root(), nullptr);
  engine.m_bPumpBusy = 1;
  engine.PumpScans();
  EXPECT_EQ(doc.m_scanQueue.size(), 1u);
  engine.m_bPumpBusy = 0;
  engine.PumpScans();
  EXPECT_TRUE(doc.m_scanQueue.empty());
}

TEST(PumpTest, OtherDocumentsArePassedOver) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjis4);
  CScanEngine engine;
  CDocument other;
  engine.AddDocument(&other);
  CSokuroJDoc doc(engine);
  doc.StartScan(tree.Root(), nullptr);
  engine.PumpScans();
  EXPECT_EQ(doc.m_scanResults.size(), 1u);
  engine.RemoveDocument(&other);
}

TEST(PumpTest, LinkLoopsEnd) {
  TempTree tree;
  tree.WriteFile("a/b/x.txt", kSjis4);
  tree.Symlink(tree.Path("a"), "a/b/up");   // a/b/up -> a
  tree.Symlink(tree.Root(), "a/root");      // a/root -> the scan's own folder
  TracingEngine engine;
  CSokuroJDoc doc(engine);
  doc.m_bSubfolders = 1;
  doc.StartScan(tree.Root(), nullptr);
  EXPECT_LT(PumpToEnd(engine), 100);
  EXPECT_TRUE(doc.m_scanQueue.empty());
  EXPECT_EQ(engine.examined, std::vector<std::string>{tree.Path("a/b/x.txt")});
}

TEST(PumpTest, FifosAndSocketsAreAnnouncedButNeverBlock) {
  TempTree tree;
  tree.MakeFifo("pipe.txt");
  tree.WriteFile("a.txt", kSjis4);
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  doc.StartScan(tree.Root(), nullptr);
  PumpToEnd(engine);
  EXPECT_EQ(view.Count(CSokuroJDoc::kHintFileScanned), 2);
  EXPECT_EQ(doc.m_scanResults.size(), 1u);
}

TEST(PumpTest, ClosedDocumentIsGoneAtTheNextCall) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjis4);
  tree.WriteFile("b.txt", kSjis4);
  TracingEngine engine;
  CSokuroJDoc doc(engine);
  doc.StartScan(tree.Root(), nullptr);
  engine.PumpScans();
  doc.OnCloseDocument();
  EXPECT_TRUE(doc.m_scanQueue.empty());
  EXPECT_TRUE(doc.m_scanResults.empty());
  engine.PumpScans();
  EXPECT_EQ(engine.examined.size(), 1u);
  EXPECT_TRUE(engine.Documents().empty());
}

}  // namespace
