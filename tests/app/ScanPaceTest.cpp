// Scans in the window with nobody touching the program: the idle driver goes
// on by itself while a scan has work, in slices that give the event loop its
// turn, and keeps every rule of a scan step. Driven through the real event
// loop; the status bar's one-second timer is stopped unless a test needs it,
// so that nothing but the scan's own work keeps the idle processing going.
#include <gtest/gtest.h>
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/SokuroJDoc.h"
#include "engine/View.h"
#include "folders/FvFile.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "frames/OptionsDlg.h"
#include "res/Resource.h"
#include "tests/app/AppFixture.h"

namespace {

const std::string kSjis = "memo \x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xcc\x95\xb6\x8f\xcd\r\n";
const std::string kJis = "mail \x1b$B$3$s$K$A$O\x1b(B end\n";
// "A:日本語です" in UTF-16LE, with its byte-order mark.
const std::string kUtf16("\xff\xfe" "A\0:\0" "\xe5\x65\x2c\x67\x9e\x8a\x67\x30\x59\x30", 16);

// Every hint a document sends, in the order sent, across documents: which
// document, and for hint 20 the file of the newest finding (every file of
// these tests has one unless said otherwise).
struct HintEntry {
  int document;
  int hint;
  std::string file;
};

class HintLog : public CView {
 public:
  HintLog(CSokuroJDoc& doc, int tag, std::vector<HintEntry>& log) : m_doc(doc), m_tag(tag), m_log(log) {
    doc.AddView(this);
  }
  void OnUpdate(CView*, int hint) override {
    const bool found = hint == CSokuroJDoc::kHintFileScanned && !m_doc.m_scanResults.empty();
    m_log.push_back({m_tag, hint, found ? m_doc.m_scanResults.back().m_strFile : std::string()});
    if (m_afterHint) m_afterHint();
  }
  std::function<void()> m_afterHint;

 private:
  CSokuroJDoc& m_doc;
  int m_tag;
  std::vector<HintEntry>& m_log;
};

int Count(const std::vector<HintEntry>& log, int document, int hint = CSokuroJDoc::kHintFileScanned) {
  int n = 0;
  for (const HintEntry& e : log) n += e.document == document && e.hint == hint;
  return n;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// What sokuro-scan reports for a folder with its subfolders and the built-in
// filter: each finding's file, offset and kind, in the order written.
struct Finding {
  std::string file;
  std::int32_t offset;
  std::int32_t kind;
  bool operator==(const Finding&) const = default;
};

std::vector<Finding> SokuroScanFindings(const std::string& folder, const std::string& home) {
  const std::string command = std::string("HOME='") + home + "' XDG_CONFIG_HOME='" + home +
                              "' '" SOKURO_SCAN_BIN "' --defaults -r --format jsonl '" + folder + "'";
  std::vector<Finding> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  if (pclose(pipe) != 0) return {};
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const auto line = nlohmann::json::parse(text.substr(start, end - start));
    out.push_back({line["file"].get<std::string>(), line["offset"].get<std::int32_t>(),
                   line["kind"].get<std::int32_t>()});
  }
  return out;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs the event loop for `ms` without waking it for anything of its own.
void IdleFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class ScanPaceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Frame().StatusTimer()->stop();
    // The first window's own scan of the home folder ends first.
    ASSERT_TRUE(WaitFor([&] { return !App().ScanWorkPending(); }, 20000));
  }
  CSokuroJDoc& Doc(int window = 0) { return Frame().ChildFrames().at(window)->Document(); }
  FvFile& Folders(int window = 0) { return *Frame().ChildFrames().at(window)->FileView(); }
  QString Pane0() { return Frame().Pane(0)->text(); }
  // What choosing a folder in the window's folder tree does. (The tree itself
  // listed the test's folders before these files were written.)
  void Choose(const std::string& folder, int window = 0) { Doc(window).StartScan(folder, &Folders(window)); }
  bool ScansDone() { return !App().ScanWorkPending() && Pane0() == "end"; }

  TempTree m_data;
  std::vector<HintEntry> m_log;
};

TEST_F(ScanPaceTest, AnUntouchedWindowScansToTheEndAsSokuroScanDoes) {
  // Files of every kind, some filtered out, some without findings, and two
  // levels of subfolders: breadth first, the folder's own files first.
  const std::string* const contents[] = {&kSjis, &kJis, &kUtf16};
  for (int i = 0; i < 240; ++i) {
    const std::string name = "f" + std::to_string(i) + (i % 10 == 9 ? ".exe" : ".txt");
    m_data.WriteFile("scan/" + name, i % 7 == 3 ? std::string("ascii only\n") : *contents[i % 3]);
  }
  for (int i = 0; i < 40; ++i) m_data.WriteFile("scan/sub/s" + std::to_string(i) + ".log", *contents[i % 3]);
  for (int i = 0; i < 20; ++i) m_data.WriteFile("scan/sub/deeper/d" + std::to_string(i), kSjis + kJis);
  const std::string folder = m_data.Path("scan/");
  HintLog log(Doc(), 0, m_log);

  Folders().SubfoldersBox()->click();
  ASSERT_EQ(Doc().m_bSubfolders, 1);
  Choose(folder);
  // At one entry a second this would take five minutes; with the timer
  // stopped it would never end.
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 30000));

  EXPECT_EQ(Count(m_log, 0), 300);  // a hint for every file, filtered or not
  std::vector<Finding> window;
  for (const CResultRecord& r : Doc().m_scanResults) window.push_back({r.m_strFile, r.m_nOffset, r.m_nKind});
  const std::vector<Finding> scanner = SokuroScanFindings(folder, m_data.Path("home/"));
  EXPECT_EQ(window, scanner);
  std::set<std::int32_t> kinds;
  for (const Finding& f : scanner) kinds.insert(f.kind);
  EXPECT_EQ(kinds, (std::set<std::int32_t>{CResultRecord::kKindShiftJis,
                                           CResultRecord::kKindUtf16Le, CResultRecord::kKindJis}));
  EXPECT_GT(scanner.size(), 250u);
}

// A finding names Japanese text, in the window as in sokuro-scan: other
// languages' legacy text gives none, kana-only EUC-JP, a kanji-only name and a
// line of UTF-16 without a zero byte give theirs, and a stray byte in EUC-JP or
// UTF-8 text spoils only itself.
TEST_F(ScanPaceTest, TheWindowFindsJapaneseTextAsSokuroScanDoes) {
  std::string prose;  // EUC-JP kana and kanji without ASCII, a stray 0x80 inside
  for (int k = 0; k < 200; ++k) prose += "\xa4\xa2\xa4\xa4\xc6\xfc\xcb\xdc\xb8\xec";
  prose.insert(501, "\x80");
  std::string utf8;  // UTF-8 kana and kanji without ASCII, one stray byte
  for (int k = 0; k < 200; ++k) utf8 += "\xe3\x81\x82\xe6\x97\xa5\xe6\x9c\xac";
  utf8.insert(900, "\x80");
  const std::pair<const char*, std::string> files[] = {
      {"ru.txt", "\xc8\xf1\xef\xee\xeb\xfc\xe7\xee\xe2\xe0\xed\xe8\xe5\x3a\x20\xed\xe5\xe2\xee\xe7\xec\xee\xe6"
                 "\xed\xee\x20\xee\xf2\xea\xf0\xfb\xf2\xfc\x20\xf3\xea\xe0\xe7\xe0\xed\xed\xfb\xe9\x20\xf4\xe0"
                 "\xe9\xeb\x0a"},  // CP1251
      {"el.txt", "\xc1\xe4\xf5\xed\xe1\xec\xdf\xe1\x20\xe1\xed\xef\xdf\xe3\xec\xe1\xf4\xef\xf2\x20\xf4\xef\xf5"
                 "\x20\xe1\xf1\xf7\xe5\xdf\xef\xf5\x20\xf0\xf1\xef\xef\xf1\xe9\xf3\xec\xef\xfd\x0a"},  // ISO-8859-7
      {"ko.txt", "\xc1\xf6\xc1\xa4\xc7\xd1\x20\xc6\xc4\xc0\xcf\xc0\xbb\x20\xbf\xad\x20\xbc\xf6\x20\xbe\xf8"
                 "\xbd\xc0\xb4\xcf\xb4\xd9\x0a"},  // EUC-KR
      {"zh.txt", "\xce\xde\xb7\xa8\xb4\xf2\xbf\xaa\xd6\xb8\xb6\xa8\xb5\xc4\xce\xc4\xbc\xfe\xa3\xba\xc3\xbb"
                 "\xd3\xd0\xc4\xc7\xb8\xf6\xce\xc4\xbc\xfe\xbb\xf2\xc4\xbf\xc2\xbc\x0a"},  // GB2312
      {"kana.euc", "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8\xa4\xaa\x20\xa4\xab\xa4\xad\xa4\xaf\xa4\xb1\xa4\xb3\x0a"},
      {"name.sjis", "\x8e\x52\x93\x63\x91\xbe\x98\x59\x0a"},  // 山田太郎
      {"title.u16", "\x14\x6f\x97\x7b\x50\x5b\x0d\x54"},   // 演算子名, no zero byte
      {"private.u16", std::string("\x00\xe0\x01\xe0\x02\xe0\x03\xe0\n\0", 10)},
      {"prose.euc", prose},
      {"prose.utf8", utf8},
  };
  for (const auto& [name, bytes] : files) m_data.WriteFile("kinds/" + std::string(name), bytes);
  const std::string folder = m_data.Path("kinds/");
  Choose(folder);
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 30000));

  std::vector<Finding> window;
  for (const CResultRecord& r : Doc().m_scanResults) window.push_back({r.m_strFile, r.m_nOffset, r.m_nKind});
  const std::vector<Finding> scanner = SokuroScanFindings(folder, m_data.Path("home/"));
  EXPECT_EQ(window, scanner);
  std::set<std::pair<std::string, std::int32_t>> found;
  for (const Finding& f : scanner) found.insert({f.file.substr(folder.size()), f.kind});
  EXPECT_EQ(found, (std::set<std::pair<std::string, std::int32_t>>{
                       {"kana.euc", CResultRecord::kKindEucJp},
                       {"name.sjis", CResultRecord::kKindShiftJis},
                       {"title.u16", CResultRecord::kKindUtf16Le},
                       {"prose.euc", CResultRecord::kKindEucJp}}));
}

// Both windows' scans run at once, each in its own order. (They take turns
// entry by entry while both have their data; one waiting for the disk lets
// the other go on.) The first folder holds more files than a scan reads
// ahead (48 with 16 readers): its later reads queue behind the second
// window's, so it cannot run to its end while the second one's data is still
// on its way, however slowly the readers go (a loaded machine, a sanitizer).
TEST_F(ScanPaceTest, TwoWindowsScanSideBySide) {
  constexpr std::size_t kFilesOfA = 200;
  for (std::size_t i = 0; i < kFilesOfA; ++i) m_data.WriteFile("a/" + std::to_string(i) + ".txt", kSjis);
  for (int i = 0; i < 20; ++i) m_data.WriteFile("b/" + std::to_string(i) + ".txt", kSjis);
  ASSERT_NE(App().OnFileNew(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return !App().ScanWorkPending(); }, 20000));
  HintLog first(Doc(0), 0, m_log), second(Doc(1), 1, m_log);
  Choose(m_data.Path("a/"), 0);
  Choose(m_data.Path("b/"), 1);
  m_log.clear();
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 30000));

  ASSERT_EQ(m_log.size(), kFilesOfA + 20);
  std::vector<std::string> seen[2];
  std::size_t firstOfB = m_log.size(), lastOfA = 0;
  for (std::size_t k = 0; k < m_log.size(); ++k) {
    const int window = m_log[k].document;
    ASSERT_TRUE(StartsWith(m_log[k].file, m_data.Path(window == 0 ? "a/" : "b/"))) << k;
    seen[window].push_back(m_log[k].file);
    if (window == 1) firstOfB = std::min(firstOfB, k);
    if (window == 0) lastOfA = k;
  }
  EXPECT_EQ(seen[0].size(), kFilesOfA);
  EXPECT_EQ(seen[1].size(), 20u);
  EXPECT_LT(firstOfB, lastOfA);  // side by side, not one after the other
}

TEST_F(ScanPaceTest, ANewSelectionOrStopTakesEffectBeforeTheNextEntry) {
  for (int i = 0; i < 3000; ++i) m_data.WriteFile("many/" + std::to_string(i) + ".txt", kSjis);
  for (int i = 0; i < 5; ++i) m_data.WriteFile("few/" + std::to_string(i) + ".txt", kSjis);
  HintLog log(Doc(), 0, m_log);

  // A new selection, made as an event between two steps of the running scan.
  std::size_t replacedAt = 0;
  log.m_afterHint = [&] {
    if (m_log.size() != 10) return;
    QTimer::singleShot(0, [&] {
      Choose(m_data.Path("few/"));
      replacedAt = m_log.size();
    });
  };
  Choose(m_data.Path("many/"));
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 30000));
  ASSERT_GT(replacedAt, 0u);
  EXPECT_EQ(m_log[replacedAt - 1].hint, CSokuroJDoc::kHintScanStarted);
  for (std::size_t k = replacedAt; k < m_log.size(); ++k)
    ASSERT_TRUE(StartsWith(m_log[k].file, m_data.Path("few/"))) << m_log[k].file;
  EXPECT_EQ(m_log.size() - replacedAt, 5u);
  EXPECT_LT(Count(m_log, 0), 3000 + 5);  // the first scan did not run to its end

  // "中止" the same way: no file after it, and what was found stays.
  m_log.clear();
  std::size_t stoppedAt = 0;
  log.m_afterHint = [&] {
    if (m_log.size() != 10) return;
    QTimer::singleShot(0, [&] {
      Folders().StopButton()->click();
      stoppedAt = m_log.size();
    });
  };
  Choose(m_data.Path("many/"));
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 30000));
  ASSERT_GT(stoppedAt, 0u);
  EXPECT_EQ(m_log.size(), stoppedAt);
  EXPECT_EQ(Doc().m_scanResults.size(), stoppedAt - 1);  // all but the hint 11
  EXPECT_LT(stoppedAt, 3000u);
}

TEST_F(ScanPaceTest, AModalDialogPausesTheScanAndItsFilterAppliesToWhatFollows) {
  // Names alternate between .txt and .csv; after the options' OK only the
  // inclusion list ([NULL], LOG, TXT) applies.
  for (int i = 0; i < 2000; ++i)
    m_data.WriteFile("mixed/" + std::to_string(i) + (i % 2 ? ".csv" : ".txt"), kSjis);
  HintLog log(Doc(), 0, m_log);
  QSet<QString> paneTexts;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { paneTexts.insert(Pane0()); });
  sampler.start(1);

  int hintsWhenOpened = -1, hintsWhileOpen = -1;
  std::size_t findingsAtOk = 0;
  log.m_afterHint = [&] {
    if (m_log.size() != 20) return;
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        hintsWhenOpened = static_cast<int>(m_log.size());
        QTimer::singleShot(100, [&, dialog] {
          hintsWhileOpen = static_cast<int>(m_log.size()) - hintsWhenOpened;
          dialog->Radio(COptionsDlg::kIncludeId)->click();
          findingsAtOk = Doc().m_scanResults.size();
          dialog->Button(COptionsDlg::kOkId)->click();
        });
      });
      Frame().Execute(res::kIdOptions);  // modal until OK
    });
  };
  Choose(m_data.Path("mixed/"));
  // Nothing but the end of the modal loop resumes the scan: no input, no timer.
  ASSERT_TRUE(WaitFor([&] { return ScansDone(); }, 30000));
  sampler.stop();

  EXPECT_EQ(hintsWhileOpen, 0);
  ASSERT_GT(findingsAtOk, 0u);
  EXPECT_EQ(Count(m_log, 0), 2000);
  auto record = Doc().m_scanResults.begin();
  std::advance(record, findingsAtOk);
  int afterOk = 0;
  for (; record != Doc().m_scanResults.end(); ++record, ++afterOk)
    ASSERT_EQ(record->m_strFile.substr(record->m_strFile.size() - 4), ".txt") << record->m_strFile;
  EXPECT_GT(afterOk, 0);
  // Pane 0 showed paths of the folder while the scan ran, then "end".
  EXPECT_TRUE(std::any_of(paneTexts.begin(), paneTexts.end(), [&](const QString& text) {
    return text.startsWith(QString::fromStdString(m_data.Path("mixed/")));
  }));
  EXPECT_EQ(Pane0(), "end");
}

TEST_F(ScanPaceTest, AnIdleProgramUsesNoProcessorWhileTheClockGoesOn) {
  Frame().StatusTimer()->start();
  const QString timeBefore = Frame().Pane(5)->text();
  const double cpuBefore = ProcessCpuSeconds();
  IdleFor(10000);
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  // A busy loop would take the whole ten seconds; the clock's ten updates
  // take a few milliseconds.
  EXPECT_LT(cpu, 0.5) << cpu << " s of processor time in 10 s idle";
  EXPECT_NE(Frame().Pane(5)->text(), timeBefore);
}

}  // namespace
