// The results view filling up as a scan goes, driven as the pump drives it:
// after each examined file its findings are appended to the document's list,
// the document sends hint 20 to the view, and the events waiting then (layout,
// painting) are handled before the next file, as the idle steps of the program
// leave room for them. Every few files the tree is scrolled to its bottom, as a
// user following the scan would keep it.
//
// With --events-every N the events are handled only after every N files, as
// if the view gathered N files' findings before touching the tree: a way to see
// what batching the view's updates would save (the program handles them after
// every file, the default).
//
// Prints, for each block of findings, the time spent in the hint (the view
// adding items), in event processing (layout and painting), in the scrolling
// and in all, and the resident size; then the resident and peak resident size
// at the first block and at the end. Building the records is not timed. The
// program never fails on a figure.
//
//   results_view_bench [--findings N] [--block N] [--scroll-every FILES]
//                      [--events-every FILES]
//
// Defaults: 100000 findings, blocks of 10000, a scroll to the bottom every 100
// files (0: never), events after every file. Runs on the offscreen platform unless QT_QPA_PLATFORM is set.

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QTreeView>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <random>
#include <string>
#include <vector>

#include "engine/FindingKinds.h"
#include "engine/ResultRecord.h"
#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "platform/Cp932.h"
#include "results/SokuroJView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Memory {
  long rssKb = -1;
  long hwmKb = -1;
};

// VmRSS and VmHWM from /proc/self/status, in kB; -1 when not found.
Memory ReadMemory() {
  Memory m;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::strtol(line.c_str() + 6, nullptr, 10);
    if (line.rfind("VmHWM:", 0) == 0) m.hwmKb = std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return m;
}

double Mb(long kb) { return static_cast<double>(kb) / 1024.0; }

// std::mt19937_64 is fully defined by the standard: the same numbers on
// every run and machine.
using Random = std::mt19937_64;

// Code page 932 bytes of `text`, through the program's own conversion.
std::string Cp932(const QString& text) {
  std::vector<unsigned char> le;
  le.reserve(static_cast<std::size_t>(text.size()) * 2);
  for (QChar c : text) {
    le.push_back(static_cast<unsigned char>(c.unicode() & 0xFF));
    le.push_back(static_cast<unsigned char>(c.unicode() >> 8));
  }
  return cp932::Utf16LeToCp932(le.data(), le.size(), le.size());
}

// Japanese prose as files hold it, line breaks included (the view shows them
// as symbols); all of it has a code page 932 form.
const char kProse[] =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\r\n"
    "国境の長いトンネルを抜けると雪国であった。夜の底が白くなった。"
    "信号所に汽車が止まった。\r\n"
    "会議の資料を明日までに送ってください。見積書と請求書を添付いたします。"
    "ファイルを開くことができませんでした。ネットワークの設定を確認してください。\n"
    "設定ファイル：保存先＝Ｃ：￥データ￥売上報告書（第３四半期）\t更新日時 2023/04/01\n";

// The labels the detection forms: a tag with the offset, then up to 100 bytes
// of text, cut where the excerpt ends (possibly inside a character).
class LabelMaker {
 public:
  LabelMaker() : m_text(Cp932(QString::fromUtf8(kProse))) { m_text += m_text; }

  std::string Excerpt(Random& rng) const {
    const std::size_t half = (m_text.size() / 2) - CScanEngine::kExcerptLength;
    std::size_t start = static_cast<std::size_t>(rng() % half);
    // Starts on a character, as a finding does.
    std::size_t k = 0;
    while (k < start) k += cp932::IsLeadByte(static_cast<unsigned char>(m_text[k])) ? 2 : 1;
    return m_text.substr(k, CScanEngine::kExcerptLength);
  }

 private:
  std::string m_text;
};

// Appends the findings of file number `file` as the detection would: one or two,
// in the order of their offsets (Shift-JIS, ISO-2022-JP or both, or UTF-16LE).
// Returns how many.
int AppendFile(CResultList& results, long file, Random& rng, const LabelMaker& labels) {
  static const char* const kExtensions[] = {".txt", ".csv", ".ini", ".log", ".htm", ".c"};
  const std::string path = "/data/folder" + std::to_string(file / 40) + "/file" +
                           std::to_string(file) + kExtensions[file % 6];
  auto add = [&](std::int32_t kind, int offset) {
    CResultRecord& r = results.emplace_back();
    r.m_strFile = path;
    r.m_strLabel = FindingKindOrShiftJis(kind).Tag(offset) + labels.Excerpt(rng);
    r.m_nOffset = offset;
    r.m_nKind = kind;
  };
  const int offset = static_cast<int>(rng() % 4000);
  const int later = offset + 1 + static_cast<int>(rng() % 12000);
  const unsigned pick = static_cast<unsigned>(rng() % 20);
  if (pick < 9) {  // Shift-JIS only
    add(CResultRecord::kKindShiftJis, offset);
    return 1;
  }
  if (pick < 12) {  // Shift-JIS, then an ISO-2022-JP escape further on
    add(CResultRecord::kKindShiftJis, offset);
    add(CResultRecord::kKindJis, later);
    return 2;
  }
  if (pick < 14) {  // ISO-2022-JP, then Shift-JIS further on
    add(CResultRecord::kKindJis, offset);
    add(CResultRecord::kKindShiftJis, later);
    return 2;
  }
  if (pick < 16) {  // ISO-2022-JP only
    add(CResultRecord::kKindJis, offset);
    return 1;
  }
  // UTF-16LE text: usually from the start, after a byte order mark.
  const int u = pick < 19 ? 2 : (offset & ~1);
  add(CResultRecord::kKindUtf16Le, u);
  return 1;
}

struct Options {
  long findings = 100000;
  long block = 10000;
  long scrollEvery = 100;
  long eventsEvery = 1;
};

long PositiveNumber(const char* text, const char* option, bool zeroAllowed) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || !end || *end || v < (zeroAllowed ? 0 : 1))
    throw std::invalid_argument(std::string("bad value for ") + option + ": " + text);
  return v;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if ((a == "--findings" || a == "--block" || a == "--scroll-every" || a == "--events-every") &&
        k + 1 < argc) {
      const char* v = argv[++k];
      if (a == "--findings") o.findings = PositiveNumber(v, "--findings", false);
      else if (a == "--block") o.block = PositiveNumber(v, "--block", false);
      else if (a == "--scroll-every") o.scrollEvery = PositiveNumber(v, "--scroll-every", true);
      else o.eventsEvery = PositiveNumber(v, "--events-every", false);
    } else {
      throw std::invalid_argument("usage: results_view_bench [--findings N] [--block N] "
                                  "[--scroll-every FILES] [--events-every FILES]");
    }
  }
  return o;
}

// An empty temporary folder, removed on exit: StartScan lists it, as the
// program lists the folder it is asked to scan, and sends hint 11.
class EmptyFolder {
 public:
  EmptyFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/results_view_bench.XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    m_dir = pattern + "/";
  }
  ~EmptyFolder() { rmdir(m_dir.c_str()); }
  EmptyFolder(const EmptyFolder&) = delete;
  EmptyFolder& operator=(const EmptyFolder&) = delete;
  const std::string& Path() const { return m_dir; }

 private:
  std::string m_dir;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const Memory atStart = ReadMemory();
  CScanEngine engine;
  CSokuroJDoc doc(engine);
  CSokuroJView view;
  doc.AddView(&view);
  view.resize(800, 600);
  view.show();
  // Waits until the window is exposed (at most 5 s), as the program's window is
  // before a scan fills it.
  const auto exposeDeadline = Clock::now() + std::chrono::seconds(5);
  while (!(view.windowHandle() && view.windowHandle()->isExposed()) && Clock::now() < exposeDeadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const bool exposed = view.windowHandle() && view.windowHandle()->isExposed();

  const EmptyFolder folder;
  doc.StartScan(folder.Path(), nullptr);  // hint 11: the tree empties
  QCoreApplication::processEvents();

  std::printf("results_view_bench: Qt %s, platform %s%s, %ld findings, blocks of %ld, "
              "scroll to bottom every %ld files, events every %ld files\n",
              qVersion(), qPrintable(QGuiApplication::platformName()),
              exposed ? "" : " (window NOT exposed)", options.findings, options.block,
              options.scrollEvery, options.eventsEvery);
  std::printf("resident before the scan: VmRSS %.1f MB (%.1f MB before the view was made)\n\n",
              Mb(ReadMemory().rssKb), Mb(atStart.rssKb));
  std::printf("%9s %8s %10s %10s %10s %10s %12s %10s\n", "findings", "files", "hint ms",
              "events ms", "scroll ms", "block ms", "total ms", "VmRSS MB");

  const LabelMaker labels;
  Random rng(20000);
  QTreeView* tree = view.Tree();
  const QAbstractItemModel* model = tree->model();

  long findings = 0, files = 0, nextReport = options.block;
  Clock::duration hint{}, events{}, scroll{};        // this block
  Clock::duration total{};                           // all blocks
  Memory firstBlock, atEnd;
  long firstBlockFindings = 0;
  std::vector<double> blockMs;

  while (findings < options.findings) {
    findings += AppendFile(doc.m_scanResults, files, rng, labels);
    ++files;

    const auto t0 = Clock::now();
    doc.OnFileScanned();  // hint 20: the view adds what it has not shown yet
    const auto t1 = Clock::now();
    if (files % options.eventsEvery == 0)
      QCoreApplication::processEvents();  // layout and painting, between two idle steps
    const auto t2 = Clock::now();
    if (options.scrollEvery > 0 && files % options.scrollEvery == 0) tree->scrollToBottom();
    const auto t3 = Clock::now();
    hint += t1 - t0;
    events += t2 - t1;
    scroll += t3 - t2;

    if (findings >= nextReport || findings >= options.findings) {
      // Whatever the last scroll left to lay out or paint belongs to this block.
      const auto t4 = Clock::now();
      QCoreApplication::processEvents();
      events += Clock::now() - t4;
      const Clock::duration block = hint + events + scroll;
      total += block;
      blockMs.push_back(Ms(block));
      const Memory m = ReadMemory();
      if (firstBlock.rssKb < 0) {
        firstBlock = m;
        firstBlockFindings = findings;
      }
      atEnd = m;
      std::printf("%9ld %8ld %10.1f %10.1f %10.1f %10.1f %12.1f %10.1f\n", findings, files, Ms(hint),
                  Ms(events), Ms(scroll), Ms(block), Ms(total), Mb(m.rssKb));
      std::fflush(stdout);
      hint = events = scroll = {};
      while (nextReport <= findings) nextReport += options.block;
    }
  }

  // File items of the last passes may still wait for their batch.
  view.FlushPendingItems();
  // What the tree holds, so that a view that dropped or doubled items is noticed.
  long shownFiles = model->rowCount(), shownFindings = 0;
  for (int k = 0; k < model->rowCount(); ++k) shownFindings += model->rowCount(model->index(k, 0));

  std::printf("\ntotal: %.1f ms for %ld findings in %ld files (%.2f us per finding)\n", Ms(total),
              findings, files, Ms(total) * 1000.0 / static_cast<double>(findings));
  if (blockMs.size() >= 2)
    std::printf("last block / first block: %.2f\n", blockMs.back() / blockMs.front());
  std::printf("at %ld findings: VmRSS %.1f MB, VmHWM %.1f MB\n", firstBlockFindings, Mb(firstBlock.rssKb),
              Mb(firstBlock.hwmKb));
  std::printf("at %ld findings: VmRSS %.1f MB, VmHWM %.1f MB\n", findings, Mb(atEnd.rssKb), Mb(atEnd.hwmKb));
  std::printf("tree: %ld file items, %ld finding items%s\n", shownFiles, shownFindings,
              shownFiles == files && shownFindings == findings ? "" : "  (MISMATCH with what was appended)");
  return 0;
}
