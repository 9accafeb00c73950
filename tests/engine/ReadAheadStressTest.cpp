// The read-ahead under stress: random trees, several documents, scans started,
// stopped and restarted at random, the options and the number of readers
// changed mid-scan, and files replaced, removed and added underneath while
// they are read. Nothing may crash, hang or race (the ThreadSanitizer tree runs
// this), and once the tree holds still a scan is the same as reading in turn.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "tests/engine/ReadAheadScan.h"
#include "tests/support/TempTree.h"

namespace {

const std::string kContents[] = {
    "\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7",          // Shift_JIS
    "x \x1b$BF|K\\8l\x1b(B y",                           // ISO-2022-JP
    std::string("a\0b\0\xe5\x65\x2c\x67\x9e\x8a", 10),   // UTF-16LE
    "plain ascii text",
    "",
};
const char* const kExtensions[] = {".txt", ".log", ".exe", "", ".dat"};

std::string RandomName(std::mt19937& rng, int i) {
  return "n" + std::to_string(i) + kExtensions[rng() % std::size(kExtensions)];
}

// Up to three levels of folders with files of every kind, a link or two.
std::vector<std::string> MakeRandomTree(TempTree& tree, std::mt19937& rng) {
  std::vector<std::string> folders{""};
  std::vector<std::string> files;
  const int count = 5 + static_cast<int>(rng() % 60);
  for (int i = 0; i < count; ++i) {
    if (rng() % 6 == 0 && folders.size() < 8) {
      const std::string parent = folders[rng() % folders.size()];
      if (std::count(parent.begin(), parent.end(), '/') < 3) folders.push_back(parent + "d" + std::to_string(i) + "/");
    }
    const std::string rel = folders[rng() % folders.size()] + RandomName(rng, i);
    tree.WriteFile(rel, kContents[rng() % std::size(kContents)]);
    files.push_back(rel);
  }
  tree.Symlink(tree.Path(files.front()), "link-to-first.txt");
  tree.Symlink(tree.Root(), folders.back() + "loop");
  return files;
}

// Replaces, removes and adds files of the tree until told to stop.
class Churn {
 public:
  Churn(TempTree& tree, std::vector<std::string> files, unsigned seed)
      : m_thread([this, &tree, files = std::move(files), seed] {
          std::mt19937 rng(seed);
          int made = 0;
          while (!m_stop.load()) {
            const std::string& rel = files[rng() % files.size()];
            switch (rng() % 3) {
              case 0: {  // replaced whole, as editors save
                const std::string fresh = tree.WriteFile(rel + ".new", kContents[rng() % 4]);
                std::rename(fresh.c_str(), tree.Path(rel).c_str());
                break;
              }
              case 1:
                std::remove(tree.Path(rel).c_str());
                break;
              default:
                tree.WriteFile("added" + std::to_string(made++ % 20) + ".txt", kContents[rng() % 4]);
            }
          }
        }) {}
  ~Churn() {
    m_stop.store(true);
    m_thread.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST(ReadAheadStressTest, RandomScansStopsRestartsAndFilesChangingUnderneath) {
  constexpr int kRounds = 30;
  constexpr int kSteps = 500;
  for (int round = 0; round < kRounds; ++round) {
    std::mt19937 rng(1000 + round);
    SCOPED_TRACE("round " + std::to_string(round));
    TempTree tree;
    const std::vector<std::string> files = MakeRandomTree(tree, rng);
    ReportingEngine engine;
    engine.SetReadAhead(1 + static_cast<int>(rng() % 8), rng() % 2 == 0);
    std::vector<std::unique_ptr<CSokuroJDoc>> docs;
    for (int d = 0, n = 1 + static_cast<int>(rng() % 3); d < n; ++d)
      docs.push_back(std::make_unique<CSokuroJDoc>(engine));
    {
      Churn churn(tree, files, rng());
      for (int step = 0; step < kSteps; ++step) {
        CSokuroJDoc& doc = *docs[rng() % docs.size()];
        switch (rng() % 16) {
          case 0:
            doc.StartScan(tree.Root(), nullptr);
            break;
          case 1:
            doc.m_scanQueue.clear();  // 中止
            break;
          case 2:
            doc.m_bSubfolders = !doc.m_bSubfolders;
            break;
          case 3:
            engine.m_nHowSh = engine.m_nHowSh == CScanEngine::kHowShExclude
                                  ? CScanEngine::kHowShInclude
                                  : CScanEngine::kHowShExclude;
            break;
          case 4:
            if (rng() % 4 == 0) engine.SetReadAhead(static_cast<int>(rng() % 6), rng() % 2 == 0);
            break;
          case 5:
            WaitForSignal(engine);
            break;
          default:
            engine.PumpScans();
        }
      }
    }
    // The tree holds still now: every document scans it as reading in turn does.
    engine.ResetFilterToDefaults();
    engine.SetReadAhead(1 + static_cast<int>(rng() % 8), rng() % 2 == 0);
    const ScanTranscript serial = ScanOnce(tree.Root(), true, 0, true);
    for (auto& doc : docs) {
      doc->m_bSubfolders = 1;
      doc->StartScan(tree.Root(), nullptr);
    }
    PumpUntilDone(engine);
    for (auto& doc : docs) EXPECT_EQ(Records(doc->m_scanResults), serial.results);
    for (auto& doc : docs) doc->OnCloseDocument();
  }
}

}  // namespace
