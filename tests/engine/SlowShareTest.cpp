// Scans on a slow share and on one whose server went away (a FUSE mount of
// tests/support/slowfs.py; skipped where FUSE cannot be had).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "tests/engine/ReadAheadScan.h"
#include "tests/support/SlowShare.h"
#include "tests/support/TempTree.h"

namespace {

const std::string kSjis = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7";
const std::string kJis = "abc \x1b$BF|K\\8l\x1b(B end";

TEST(SlowShareTest, TheSameScanAsReadingInTurn) {
  TempTree source;
  for (int i = 0; i < 30; ++i) source.WriteFile("f" + std::to_string(i) + ".txt", i % 2 ? kSjis : kJis);
  for (int i = 0; i < 10; ++i) source.WriteFile("sub/g" + std::to_string(i), kSjis + kJis);
  source.WriteFile("sub/skip.exe", kSjis);
  SlowShare share(source.Root(), 2);
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
  const ScanTranscript serial = ScanOnce(share.Root(), true, 0, true);
  ASSERT_EQ(serial.results.size(), 50u);
  for (const bool stepsWait : {true, false}) {
    const ScanTranscript ahead = ScanOnce(share.Root(), true, 16, stepsWait);
    EXPECT_EQ(ahead.hints, serial.hints) << stepsWait;
    EXPECT_EQ(ahead.results, serial.results) << stepsWait;
  }
}

// Reads that never return hold up nothing but their own scan: the pump goes
// on being called and shows which file it waits for; 中止 ends the scan at
// once; a new scan of another folder, in the same window or another, runs to
// its end; and the engine goes away without waiting for the stuck readers.
TEST(SlowShareTest, AHungShareHoldsUpNothingElse) {
  TempTree source, local;
  for (int i = 0; i < 40; ++i) source.WriteFile("f" + std::to_string(i) + ".txt", kSjis);
  for (int i = 0; i < 30; ++i) local.WriteFile("l" + std::to_string(i) + ".txt", kJis);
  SlowShare share(source.Root(), 0, 6);  // six opens and reads, then nothing
  if (!share.Mounted()) GTEST_SKIP() << share.WhyNot();
  auto pumpUntil = [](CScanEngine& engine, const auto& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      engine.PumpScans();
      WaitForSignal(engine);
    }
    return done();
  };
  {
    CScanEngine engine;
    engine.SetReadAhead(4, false);
    CSokuroJDoc hung(engine), other(engine);
    hung.StartScan(share.Root(), nullptr);
    // Stuck: a file of the share waits at the head, and no step can be taken.
    ASSERT_TRUE(pumpUntil(engine, [&] { return !engine.CanStep(); }));
    for (int i = 0; i < 20; ++i) engine.PumpScans();
    EXPECT_FALSE(engine.CanStep());
    EXPECT_EQ(engine.m_strCurrentFile.rfind(share.Root(), 0), 0u) << engine.m_strCurrentFile;
    EXPECT_LT(hung.m_scanResults.size(), 40u);

    // Another window scans a local folder meanwhile, to its end.
    other.StartScan(local.Root(), nullptr);
    EXPECT_TRUE(pumpUntil(engine, [&] { return other.m_scanQueue.empty(); }));
    EXPECT_EQ(other.m_scanResults.size(), 30u);

    // 中止: the next call finds nothing to do.
    hung.m_scanQueue.clear();
    engine.PumpScans();
    EXPECT_EQ(engine.m_strCurrentFile, "");
    EXPECT_FALSE(engine.HasQueuedEntries());

    // The same window scans the local folder: the readers stuck on the share
    // are not waited for; a reader is added for the new scan.
    hung.StartScan(local.Root(), nullptr);
    EXPECT_TRUE(pumpUntil(engine, [&] { return hung.m_scanQueue.empty(); }));
    EXPECT_EQ(hung.m_scanResults.size(), 30u);
    hung.OnCloseDocument();
    other.OnCloseDocument();
  }  // the engine goes; its readers stay stuck until the share ends
}

}  // namespace
