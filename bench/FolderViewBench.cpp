// The folder view choosing a folder of 100,000 files and the scan that follows,
// in the real program, its idle driver stopped: the view selects the folder
// (listing it into the queue at once), then each step of the scan is OnIdle 0
// to 20 (the frame's updates at 0, the pump at 10: one file), the waiting
// events handled after each call. Every --actions-every steps a user's actions
// are timed apart: "/" of the folder tree collapsed and expanded, the history
// list shown and hidden. Prints figures, never fails on one.
//
//   folder_view_bench [--files N] [--actions-every STEPS] [FOLDER]
//   folder_view_bench --tree [--actions-every STEPS] FOLDER
//
// Defaults: 100000 files in /tmp/sokuro-bench-100k (other counts:
// /tmp/sokuro-bench-N), actions every 1000 steps (0: never). With --tree,
// FOLDER is an existing tree (bench/make_tree.py's, say), taken as it is and
// scanned with "サブフォルダーも探す" ticked; its files should be in the page
// cache already. Offscreen unless QT_QPA_PLATFORM is set; a private HOME and
// XDG_CONFIG_HOME, removed at the end.

#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/SokuroJApp.h"
#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "folders/FvFile.h"
#include "frames/ChildFrame.h"
#include "frames/MainFrame.h"
#include "platform/Cp932.h"
#include "results/SokuroJView.h"
#include "settings/Settings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Random = std::mt19937_64;  // fully defined by the standard: the same files everywhere
constexpr std::uint64_t kSeed = 100000;
constexpr const char* kMarkerName = ".sokuro-folder-view-bench";
constexpr const char* kMarkerVersion = "folder_view_bench 1";  // changed when the files change

// Wall time and this thread's CPU time, in ms: a step long on the clock only
// waited for the processor.
struct Span { double wall = 0, cpu = 0; };
double WallNow() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }
template <typename Time>  // the time structure that clock_gettime takes
double ThreadCpuMs(int (*get)(clockid_t, Time*)) {
  Time t{};
  get(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
Span Now() { return {WallNow(), ThreadCpuMs(&clock_gettime)}; }
Span Since(const Span& s) { const Span n = Now(); return {n.wall - s.wall, n.cpu - s.cpu}; }
double PeakResidentMb() { rusage u{}; getrusage(RUSAGE_SELF, &u); return u.ru_maxrss / 1024.0; }  // kB on Linux

// The folder's contents, made once with a fixed seed: English, Shift-JIS, JIS
// and UTF-16LE files of 300 to 4000 bytes, one name in ten Japanese. The
// Japanese prose is all in JIS X 0208.
const char kProse[] =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\r\n"
    "国境の長いトンネルを抜けると雪国であった。夜の底が白くなった。"
    "信号所に汽車が止まった。\r\n"
    "会議の資料を明日までに送ってください。見積書と請求書を添付いたします。"
    "ファイルを開くことができませんでした。ネットワークの設定を確認してください。\n"
    "設定ファイル：保存先＝Ｃ：￥データ￥売上報告書（第３四半期）\t更新日時 2023/04/01\n"
    "本日は晴天なり。明日の天気は曇りのち雨、降水確率は六十パーセントです。\r\n";
const char* const kEnglish[] = {
    "The quick brown fox jumps over the lazy dog. ",
    "Please find the quarterly report attached to this message.\r\n",
    "error: could not open configuration file, using defaults\n",
    "name,price,quantity\nwidget,12.50,4\ngadget,7.25,10\n",
    "[section]\nkey=value\npath=C:\\data\\reports\n",
    "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\n",
    "2023-04-01 12:00:00 INFO service started on port 8080\n",
    "int main(void) { return 0; }\n",
};

std::string Utf16Le(const QString& text) {
  std::string out;
  for (QChar c : text) out += {static_cast<char>(c.unicode() & 0xFF), static_cast<char>(c.unicode() >> 8)};
  return out;
}

// Shift-JIS, or ISO-2022-JP: each run of double-byte characters between
// ESC $ B and ESC ( B, everything else as it is.
std::string Encoded(const QString& text, bool jis) {
  const std::string le = Utf16Le(text);
  const std::string sjis =
      cp932::Utf16LeToCp932(reinterpret_cast<const unsigned char*>(le.data()), le.size(), le.size() * 2);
  if (!jis) return sjis;
  std::string out;
  bool twoByte = false;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto c = static_cast<unsigned char>(sjis[i]);
    const bool pair = cp932::IsLeadByte(c) && i + 1 < sjis.size();
    if (pair != twoByte) out += pair ? "\x1b$B" : "\x1b(B";
    twoByte = pair;
    if (!pair) { out += sjis[i]; continue; }
    const unsigned lead = c >= 0xE0 ? c - 0x40 : c, trail = static_cast<unsigned char>(sjis[++i]);
    out += {static_cast<char>((lead - 0x81) * 2 + 0x21 + (trail >= 0x9F ? 1 : 0)),
            static_cast<char>(trail >= 0x9F ? trail - 0x7E : trail - 0x1F - (trail >= 0x80 ? 1 : 0))};
  }
  if (twoByte) out += "\x1b(B";
  return out;
}

// The bytes of the next file, 300 to 4000 of them: about two files in three
// give findings. The order of the calls to rng fixes the files of a seed.
std::string FileBytes(Random& rng) {
  static const QString prose = QString::fromUtf8(kProse) + QString::fromUtf8(kProse);
  auto japanese = [&](std::size_t maxChars) {  // 8 or more characters from a random place
    const qsizetype half = prose.size() / 2;
    const qsizetype start = static_cast<qsizetype>(rng() % static_cast<std::uint64_t>(half));
    const std::uint64_t span = std::max<std::uint64_t>(1, std::min<std::uint64_t>(maxChars, half));
    return prose.mid(start, 8 + static_cast<qsizetype>(rng() % span));
  };
  auto english = [&](std::string& out, std::size_t upTo) {
    while (out.size() < upTo) out += kEnglish[rng() % std::size(kEnglish)];
  };
  const std::size_t size = 300 + static_cast<std::size_t>(rng() % 3701);
  const unsigned pick = static_cast<unsigned>(rng() % 20);
  std::string out;
  if (pick < 7) {  // English only
    english(out, size);
  } else if (pick < 15) {  // Shift-JIS (7..11) or JIS (12..14) after some English
    english(out, rng() % (size / 2));
    out += Encoded(japanese(size / 4), pick >= 12);
    english(out, size);
  } else if (pick < 17) {  // both, Shift-JIS first
    english(out, rng() % (size / 4));
    out += Encoded(japanese(size / 6), false);
    english(out, out.size() + rng() % (size / 4));
    out += Encoded(japanese(size / 6), true);
    english(out, size);
  } else {  // UTF-16LE with a byte order mark
    out = "\xff\xfe";
    while (out.size() < size) {
      out += Utf16Le(japanese(40));
      out += Utf16Le(QString::fromLatin1(kEnglish[rng() % std::size(kEnglish)]));
    }
  }
  return out;
}

std::string FileName(long k) {  // one in ten Japanese (UTF-8 on disk)
  static const char* const kExt[] = {".txt", ".csv", ".log", ".ini", ".htm", ".md"};
  char name[64];  // the Japanese name's format ignores the extension
  std::snprintf(name, sizeof name, k % 10 == 3 ? "売上報告書_%06ld.txt" : "f%06ld%s", k, kExt[k % 6]);
  return name;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
}

// Makes the files unless the hidden marker (the scan skips hidden names) says
// the folder holds them; reused files are read once, so that the scan meets
// them in the page cache. A folder holding other files is refused.
std::string PrepareFolder(const fs::path& folder, long files) {
  const double t0 = WallNow();
  const std::string prefix = std::string(kMarkerVersion) + " seed " + std::to_string(kSeed) + " files ";
  fs::create_directories(folder);
  std::ifstream markerIn(folder / kMarkerName);
  std::string line;
  const long marked = std::getline(markerIn, line) && line.rfind(prefix, 0) == 0
                          ? std::strtol(line.c_str() + prefix.size(), nullptr, 10) : -1;
  long long bytes = 0;
  if (marked == files) {
    std::vector<char> buffer(CScanEngine::kBytesRead);
    for (long k = 0; k < files; ++k) {
      std::ifstream in(folder / FileName(k), std::ios::binary);
      if (!in) throw std::runtime_error("file missing from the reused folder: " + FileName(k));
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        bytes += in.gcount();
    }
  } else {
    for (long k = 0; k < marked; ++k) fs::remove(folder / FileName(k));  // an earlier count of ours
    fs::remove(folder / kMarkerName);
    if (!fs::is_empty(folder))
      throw std::runtime_error(folder.string() + " holds files not made here: give another folder");
    Random rng(kSeed);
    for (long k = 0; k < files; ++k) {
      const std::string content = FileBytes(rng);
      bytes += static_cast<long long>(content.size());
      WriteFile(folder / FileName(k), content);
    }
    WriteFile(folder / kMarkerName, prefix + std::to_string(files) + "\n");  // last: a cut-short run redoes all
  }
  char what[128];
  std::snprintf(what, sizeof what, "%s in %.0f ms, %.1f MB",
                marked == files ? "reused, read into the page cache" : "made", WallNow() - t0,
                static_cast<double>(bytes) / (1024.0 * 1024.0));
  return what;
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(k, sorted.size() - 1)];
}
double PrintSteps(const char* name, std::vector<double> v) {  // returns the sum
  std::sort(v.begin(), v.end());
  const long over = static_cast<long>(v.end() - std::upper_bound(v.begin(), v.end(), 16.0));
  std::printf("steps, %s: median %.3f ms, 99th percentile %.3f ms, worst %.2f ms; over 16 ms: %ld\n", name,
              Percentile(v, 0.5), Percentile(v, 0.99), v.empty() ? 0.0 : v.back(), over);
  return std::accumulate(v.begin(), v.end(), 0.0);
}
// A user's action, the events it leaves included (wall ms).
void PrintAction(const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (!v.empty())
    std::printf("  %-22s worst %7.2f ms, median %.2f ms, %zu times\n", name, v.back(), Percentile(v, 0.5),
                v.size());
}

// The offscreen platform's notes on what it cannot do would bury the figures.
void DropPlatformNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

struct PrivateHome {  // HOME and XDG_CONFIG_HOME of our own, removed on exit
  fs::path dir;
  PrivateHome() {
    std::string pattern = (fs::temp_directory_path() / "folder_view_bench.XXXXXX").string();  // TMPDIR or /tmp
    if (!mkdtemp(pattern.data())) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    dir = pattern;
    fs::create_directories(dir / "config");
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);  // mode 0700
  }
  ~PrivateHome() { std::error_code ignored; fs::remove_all(dir, ignored); }
};

int Fail(const std::string& why) { std::fprintf(stderr, "folder_view_bench: %s\n", why.c_str()); return 1; }

}  // namespace

int main(int argc, char** argv) {
  long files = 100000, actionsEvery = 1000;
  bool existingTree = false;
  std::string folderArg;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--tree") {
      existingTree = true;
      continue;
    }
    const bool number = (a == "--files" || a == "--actions-every") && k + 1 < argc;
    char* end = nullptr;
    errno = 0;
    const long v = number ? std::strtol(argv[++k], &end, 10) : 0;
    if (number && !errno && end != argv[k] && !*end && v >= (a == "--files" ? 1 : 0)) {
      (a == "--files" ? files : actionsEvery) = v;
    } else if (!number && !a.empty() && a[0] != '-' && folderArg.empty()) {
      folderArg = a;
    } else {
      std::fprintf(stderr, "usage: folder_view_bench [--files N] [--actions-every STEPS] [FOLDER]\n"
                           "       folder_view_bench --tree [--actions-every STEPS] FOLDER\n");
      return 2;
    }
  }
  if (existingTree && folderArg.empty()) return Fail("--tree needs the tree's folder");
  if (folderArg.empty())
    folderArg = files == 100000 ? "/tmp/sokuro-bench-100k" : "/tmp/sokuro-bench-" + std::to_string(files);

  // 1. The folder, then the program with settings of its own.
  std::string folderPath, prepared;
  std::unique_ptr<PrivateHome> home;
  try {
    const fs::path folder = fs::weakly_canonical(fs::absolute(folderArg));
    prepared = existingTree ? "an existing tree, with its subfolders" : PrepareFolder(folder, files);
    folderPath = fs::canonical(folder).string();  // the path the tree can follow, without links
    if (folderPath.back() != '/') folderPath += '/';
    home = std::make_unique<PrivateHome>();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line out at once, in order with stderr
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(DropPlatformNotes);
  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (existingTree)
    std::printf("folder_view_bench: Qt %s, platform %s, %s (%s)\n", qVersion(),
                qPrintable(QGuiApplication::platformName()), folderPath.c_str(), prepared.c_str());
  else
    std::printf("folder_view_bench: Qt %s, platform %s, %ld files in %s (%s)\n", qVersion(),
                qPrintable(QGuiApplication::platformName()), files, folderPath.c_str(), prepared.c_str());

  auto app = std::make_unique<CSokuroJApp>(std::make_unique<CSettings>((home->dir / "settings.ini").string()));
  if (!app->InitInstance({})) return Fail("the program did not start");
  app->IdleDriver().Stop();  // the benchmark makes the idle calls from now on
  CMainFrame* frame = app->MainFrame();
  for (const double deadline = WallNow() + 5000;
       !(frame->windowHandle() && frame->windowHandle()->isExposed()) && WallNow() < deadline;)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
  CChildFrame* child = frame->ActiveChild();
  if (!child && !frame->ChildFrames().isEmpty()) child = frame->ChildFrames().first();
  auto* resultsView = child ? qobject_cast<CSokuroJView*>(child->Splitter()->widget(1)) : nullptr;
  if (!resultsView) return Fail("no child window with a results view");
  FvFile* folderView = child->FileView();
  CSokuroJDoc& doc = child->Document();
  const QTimer* batchTimer = resultsView->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);

  // 2. The selection through the view, the listing of the folder included.
  if (existingTree) folderView->SubfoldersBox()->click();
  const Span selectionStart = Now();
  folderView->SelectFolder(folderPath);
  // A folder whose listing takes longer than the view waits for is followed
  // on when the listing comes.
  for (const double deadline = WallNow() + 10000; folderView->IsFollowingPath() && WallNow() < deadline;)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const Span selection = Since(selectionStart);
  QCoreApplication::processEvents();
  const Span afterSelection = Since(selectionStart);
  const long queued = static_cast<long>(doc.m_scanQueue.size());
  if (doc.m_strFolder != folderPath)
    return Fail("the view selected " + doc.m_strFolder + ", not " + folderPath + " (hidden folder or link?)");

  // 3. The scan, step by step, and the user's actions meanwhile.
  QTreeWidgetItem* root = folderView->Tree()->topLevelItem(0);
  QComboBox* history = folderView->History();
  std::vector<double> collapse, expand, shown, hidden;
  auto timeAction = [](std::vector<double>& into, auto&& action) {
    const double t0 = WallNow();
    action();
    QCoreApplication::processEvents();
    into.push_back(WallNow() - t0);
  };
  // A step, its parts in wall ms: calls to OnIdle 0, 10 and the others, processEvents.
  struct Step { long index = -1; Span total; double frame = 0, pump = 0, otherIdle = 0, events = 0; } worst;
  std::vector<double> stepWall, stepCpu;
  double actionsMs = 0;
  long step = 0;
  const double scanStart = WallNow();
  while (!doc.m_scanQueue.empty()) {
    Step s;
    const Span start = Now();
    for (int count = 0; count <= 20; ++count) {
      const double t0 = WallNow();
      app->OnIdle(count);
      const double t1 = WallNow();
      QCoreApplication::processEvents();
      (count == 0 ? s.frame : count == 10 ? s.pump : s.otherIdle) += t1 - t0;
      s.events += WallNow() - t1;
    }
    s.total = Since(start);
    s.index = step++;
    stepWall.push_back(s.total.wall);
    stepCpu.push_back(s.total.cpu);
    if (s.total.wall > worst.total.wall) worst = s;
    if (actionsEvery > 0 && step % actionsEvery == 0 && !doc.m_scanQueue.empty()) {
      const double t0 = WallNow();
      const bool wasOpen = root->isExpanded();  // "/" holds the selected folder: open
      timeAction(wasOpen ? collapse : expand, [&] { root->setExpanded(!wasOpen); });
      timeAction(wasOpen ? expand : collapse, [&] { root->setExpanded(wasOpen); });
      timeAction(shown, [&] { history->showPopup(); });
      timeAction(hidden, [&] { history->hidePopup(); });
      actionsMs += WallNow() - t0;
      if (doc.m_strFolder != folderPath) return Fail("a user action started another scan: " + doc.m_strFolder);
    }
  }
  const double scanMs = WallNow() - scanStart;
  // The last batch of rows goes in when the results view's timer fires.
  for (const double deadline = WallNow() + 2000; batchTimer && batchTimer->isActive() && WallNow() < deadline;)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  QCoreApplication::processEvents();

  // 4. The figures.
  if (existingTree && !doc.m_bSubfolders) return Fail("the subfolders were not scanned");
  std::printf("\nentries listed by the selection: %ld; findings: %zu (results tree: %d file rows)\n", queued,
              doc.m_scanResults.size(), resultsView->Tree()->model()->rowCount());
  std::printf("selection (listing included): %.1f ms, then its events %.1f ms\n", selection.wall,
              afterSelection.wall - selection.wall);
  std::printf("scan: %ld steps, %.2f s wall, of which %.2f s of user actions\n", step, scanMs / 1000.0,
              actionsMs / 1000.0);
  const double stepsMs = PrintSteps("wall", stepWall), stepsCpuMs = PrintSteps("cpu ", stepCpu);
  std::printf("in the steps: %.2f s wall, %.2f s cpu\n", stepsMs / 1000.0, stepsCpuMs / 1000.0);
  std::printf("worst step: #%ld, %.2f ms wall, %.2f ms cpu: OnIdle(10) the pump %.2f ms, OnIdle(0) the frame "
              "%.2f ms,\n  the other OnIdle calls %.2f ms, processEvents %.2f ms\n",
              worst.index, worst.total.wall, worst.total.cpu, worst.pump, worst.frame, worst.otherIdle,
              worst.events);
  std::printf("user actions every %ld steps, their events included:\n", actionsEvery);
  PrintAction("collapse \"/\"", collapse);
  PrintAction("expand \"/\"", expand);
  PrintAction("history list shown", shown);
  PrintAction("history list hidden", hidden);
  std::printf("peak resident size (ru_maxrss): %.1f MB\n", PeakResidentMb());

  frame->close();
  app->ExitInstance(0);
  return 0;
}
