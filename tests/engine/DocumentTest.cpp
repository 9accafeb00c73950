/*
 * Runs documents against a real scan engine and temporary folders on disk, with recording views
 * noting each hint and its sender. StartScan fills the document's queue and notifies the views,
 * but files are scanned only when a test calls PumpScans, so a test can stop halfway through a
 * folder. Findings then gather in the document's result list. The engine is declared before the
 * document and the views after it, so views are destroyed first, while the document they detach
 * from still exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "tests/engine/RecordingView.h"
#include "tests/support/TempTree.h"

namespace {

// Four two-byte characters, 日本語で in code page 932. A file holding just this text gives one
// finding, so result counts below equal the number of files scanned.
const std::string kSjis4 = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5";

TEST(DocumentTest, NewDocumentIsEmpty) {
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  // A title is set first so that the empty title below proves a reset, not just a fresh object.
  doc.SetTitle("old");
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.GetTitle(), "");
  EXPECT_EQ(doc.m_strFolder, "");
  EXPECT_TRUE(doc.m_scanQueue.empty());
  EXPECT_TRUE(doc.m_scanResults.empty());
  EXPECT_EQ(doc.m_bSubfolders, 0);
  EXPECT_EQ(engine.Documents(), std::vector<CDocument*>{&doc});
}

TEST(DocumentTest, StartScanTellsEveryViewButTheSender) {
  TempTree tree;
  tree.WriteFile("a.txt", "x");
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView sender, other, third;
  doc.AddView(&sender);
  doc.AddView(&other);
  doc.AddView(&third);
  EXPECT_EQ(doc.StartScan(tree.Root(), &sender), ListResult::kListed);
  EXPECT_TRUE(sender.hints.empty());
  EXPECT_EQ(other.hints, std::vector<int>{CSokuroJDoc::kHintScanStarted});
  EXPECT_EQ(other.senders, std::vector<CView*>{&sender});
  EXPECT_EQ(third.hints, std::vector<int>{CSokuroJDoc::kHintScanStarted});
  EXPECT_EQ(doc.GetTitle(), tree.Root());
  EXPECT_EQ(doc.m_strFolder, tree.Root());

  // Called directly, without pumping the engine. The recorded sender is null, so no view is left
  // out.
  doc.OnFileScanned();  // every view, the former sender too
  EXPECT_EQ(sender.hints, std::vector<int>{CSokuroJDoc::kHintFileScanned});
  EXPECT_EQ(other.hints.back(), CSokuroJDoc::kHintFileScanned);
  EXPECT_EQ(other.senders.back(), nullptr);
}

TEST(DocumentTest, EmptyFolderGivesHint11AndNoHint20) {
  TempTree tree;
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  doc.StartScan(tree.Root(), nullptr);
  // Pumping with nothing queued must add no hint, so the scan-started hint stays the only one.
  for (int k = 0; k < 3; ++k) engine.PumpScans();
  EXPECT_EQ(view.hints, std::vector<int>{CSokuroJDoc::kHintScanStarted});
  EXPECT_TRUE(doc.m_scanResults.empty());
}

TEST(DocumentTest, UnreadableFolderStillStartsAScan) {
  TempTree tree;
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  // This path was never created. The result reports the failure, yet title and hint are set as for
  // a readable folder.
  EXPECT_EQ(doc.StartScan(tree.Path("gone/"), nullptr), ListResult::kUnreadable);
  EXPECT_TRUE(doc.m_scanQueue.empty());
  EXPECT_EQ(view.hints, std::vector<int>{CSokuroJDoc::kHintScanStarted});
  EXPECT_EQ(doc.GetTitle(), tree.Path("gone/"));
}

TEST(DocumentTest, SecondScanReplacesTheFirst) {
  TempTree first, second;
  first.WriteFile("a.txt", kSjis4);
  first.WriteFile("b.txt", kSjis4);
  second.WriteFile("c.txt", kSjis4);
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  doc.StartScan(first.Root(), nullptr);
  // One pump scans one of the two files, so the other is still queued when the second scan begins.
  engine.PumpScans();
  ASSERT_EQ(doc.m_scanResults.size(), 1u);
  doc.StartScan(second.Root(), nullptr);
  EXPECT_TRUE(doc.m_scanResults.empty());
  EXPECT_EQ(view.hints.back(), CSokuroJDoc::kHintScanStarted);
  while (!doc.m_scanQueue.empty()) engine.PumpScans();
  ASSERT_EQ(doc.m_scanResults.size(), 1u);
  // A leftover file from the first folder would have added a second result here.
  EXPECT_EQ(doc.m_scanResults.front().m_strFile, second.Path("c.txt"));
}

TEST(DocumentTest, CloseEmptiesListsDetachesViewsAndLeavesTheEngine) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjis4);
  tree.WriteFile("b.txt", kSjis4);
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView view;
  doc.AddView(&view);
  doc.StartScan(tree.Root(), nullptr);
  // Stopping after one of two files leaves both a result and a queued file for closing to clear.
  engine.PumpScans();
  doc.OnCloseDocument();
  EXPECT_TRUE(doc.m_scanResults.empty());
  EXPECT_TRUE(doc.m_scanQueue.empty());
  EXPECT_TRUE(doc.Views().empty());
  EXPECT_EQ(view.GetDocument(), nullptr);
  EXPECT_TRUE(engine.Documents().empty());
}

TEST(DocumentTest, ViewsDetachThemselvesWhenDestroyed) {
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  RecordingView kept;
  doc.AddView(&kept);
  {
    RecordingView shortLived;
    doc.AddView(&shortLived);
    EXPECT_EQ(shortLived.GetDocument(), &doc);
  }
  ASSERT_EQ(doc.Views().size(), 1u);
  // Would reach the destroyed view if the document still listed it.
  doc.OnFileScanned();
  EXPECT_EQ(kept.hints.size(), 1u);
}

}  // namespace
