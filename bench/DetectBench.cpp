// Throughput of the kanji-code detection on 20000-byte buffers of several kinds
// of content, and of DetectCodes on a real file next to the read alone.
//
// Text classes (a finding fires): ascii (English prose, nothing to find),
// shift_jis, iso2022jp, utf16le_japanese. Classes with nothing to find, where
// every test runs at every position: kanji_runs_of_three, halfwidth_kana,
// utf16le_hangul, utf16le_emoji; and random_binary.
//
// The Japanese, Korean and emoji texts are written here in UTF-8 and converted
// with glibc's iconv when the program starts; every buffer is built once and
// deterministically. Before the runs, the findings of each buffer are printed
// to standard error, so that a class that finds more (or less) than it is meant
// to is noticed.
//
//   detect_bench [--benchmark_filter=REGEX] [other Google Benchmark options]

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FindingKinds.h"
#include "engine/ScanEngine.h"
#include "platform/FileHead.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr std::size_t kBufferSize = CScanEngine::kBytesRead;

// Converts UTF-8 text with glibc's iconv; throws when a character has no form
// in `to`. The shift state is reset at the end, so ISO-2022-JP text ends in ASCII.
Bytes Convert(std::string_view utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open ") + to);
  Bytes out(utf8.size() * 4 + 16);
  std::string in(utf8);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = reinterpret_cast<char*>(out.data());
  std::size_t outLeft = out.size();
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    iconv_close(cd);
    throw std::runtime_error(std::string("iconv to ") + to + ": " + std::strerror(errno));
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// `unit` repeated and cut to exactly kBufferSize bytes.
Bytes Fill(const Bytes& unit) {
  Bytes out;
  out.reserve(kBufferSize + unit.size());
  while (out.size() < kBufferSize) out.insert(out.end(), unit.begin(), unit.end());
  out.resize(kBufferSize);
  return out;
}

// std::mt19937_64 is fully defined by the standard: the same numbers on
// every run and machine.
using Random = std::mt19937_64;

constexpr std::string_view kEnglish =
    "It was the best of times, it was the worst of times, it was the age of wisdom, "
    "it was the age of foolishness, it was the epoch of belief, it was the epoch of "
    "incredulity.\nThe configuration file was generated automatically; do not edit it "
    "by hand. Build finished with 0 errors and 3 warnings.\r\n"
    "Please find the attached report for the third quarter (revenue up 4.5%).\n";

// Japanese prose; every character has a JIS X 0208 form.
constexpr std::string_view kJapanese =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\n"
    "国境の長いトンネルを抜けると雪国であった。夜の底が白くなった。"
    "信号所に汽車が止まった。\n"
    "会議の資料を明日までに送ってください。見積書と請求書を添付いたします。"
    "ファイルを開くことができませんでした。ネットワークの設定を確認してください。\n";

// The same with ASCII spaces between sentences, as UTF-16 text often has.
constexpr std::string_view kJapaneseSpaced =
    "吾輩は猫である。 名前はまだ無い。 どこで生れたかとんと見当がつかぬ。\r\n"
    "国境の長いトンネルを抜けると雪国であった。 夜の底が白くなった。\r\n"
    "会議の資料を明日までに送ってください。 見積書と請求書を添付いたします。\r\n";

// Korean prose: Hangul has no code page 932 form.
constexpr std::string_view kKorean =
    "대한민국은 민주공화국이다. 대한민국의 주권은 국민에게 있고, 모든 권력은 "
    "국민으로부터 나온다.\n오늘 회의 자료를 내일까지 보내 주세요. 파일을 열 수 "
    "없습니다. 네트워크 설정을 확인해 주십시오.\n";

// Emoji outside the Basic Multilingual Plane (surrogate pairs), with spaces.
constexpr std::string_view kEmoji =
    "😀😃😄 😁😆😅 🤣😂🙂 🙃😉😊 😇🥰😍 🤩😘😗 😚😙🥲 😋😛😜 🤪😝🤑 "
    "🚀🛸🌍 🌏🌕🌟 🍣🍜🍙 🎉🎊🎈\n";

Bytes KanjiRunsOfThree() {
  // Three double-byte characters and a space: never four in a row.
  const Bytes kanji = Convert(
      "日本語設定表示印刷保存検索置換東京大阪社員売上報告書目次索引備考合計一覧更新時刻"
      "漢字変換文字列処理開始終了確認",
      "CP932");
  Bytes unit;
  const std::size_t chars = kanji.size() / 2;
  for (std::size_t k = 0; k + 3 <= chars; k += 3) {
    unit.insert(unit.end(), kanji.begin() + 2 * k, kanji.begin() + 2 * k + 6);
    unit.push_back(' ');
  }
  return Fill(unit);
}

Bytes HalfwidthKana() {
  // Words of two to six bytes from 0xA1-0xDF, separated by spaces.
  Random rng(0x6b616e61);
  Bytes out;
  while (out.size() < kBufferSize) {
    const int len = 2 + static_cast<int>(rng() % 5);
    for (int k = 0; k < len; ++k) out.push_back(static_cast<unsigned char>(0xA1 + rng() % 63));
    out.push_back(' ');
  }
  out.resize(kBufferSize);
  return out;
}

Bytes RandomBinary() {
  Random rng(20000);
  Bytes out(kBufferSize);
  for (auto& b : out) b = static_cast<unsigned char>(rng() >> 56);
  return out;
}

struct Class {
  const char* name;
  Bytes bytes;
};

std::vector<Class> MakeClasses() {
  std::vector<Class> c;
  c.push_back({"ascii", Fill(Bytes(kEnglish.begin(), kEnglish.end()))});
  c.push_back({"shift_jis", Fill(Convert(kJapanese, "CP932"))});
  c.push_back({"iso2022jp", Fill(Convert(kJapanese, "ISO-2022-JP"))});
  c.push_back({"utf16le_japanese", Fill(Convert(kJapaneseSpaced, "UTF-16LE"))});
  c.push_back({"kanji_runs_of_three", KanjiRunsOfThree()});
  c.push_back({"halfwidth_kana", HalfwidthKana()});
  c.push_back({"utf16le_hangul", Fill(Convert(kKorean, "UTF-16LE"))});
  c.push_back({"utf16le_emoji", Fill(Convert(kEmoji, "UTF-16LE"))});
  c.push_back({"random_binary", RandomBinary()});
  return c;
}

const char* KindName(std::int32_t kind) {
  const FindingKind* found = FindFindingKind(kind);
  return found ? found->encoding : "?";
}

void PrintFindings(const std::vector<Class>& classes) {
  CScanEngine engine;
  for (const Class& c : classes) {
    CResultList results;
    engine.DetectInBuffer(c.name, c.bytes, &results);
    std::fprintf(stderr, "%-20s %zu bytes, findings:", c.name, c.bytes.size());
    if (results.empty()) std::fprintf(stderr, " none");
    for (const CResultRecord& r : results) std::fprintf(stderr, " %s@%d", KindName(r.m_nKind), r.m_nOffset);
    std::fprintf(stderr, "\n");
  }
}

void BM_DetectInBuffer(benchmark::State& state, const Class* c) {
  CScanEngine engine;
  const std::string path = std::string("/bench/") + c->name + ".txt";
  CResultList results;
  for (auto _ : state) {
    engine.DetectInBuffer(path, c->bytes, &results);
    benchmark::DoNotOptimize(results);
    results.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(c->bytes.size()));
}

// The read that DetectCodes does, alone.
void BM_ReadFileHead(benchmark::State& state, std::string path, std::size_t size) {
  std::vector<unsigned char> buffer(CScanEngine::kBytesRead);
  for (auto _ : state) {
    long n = ReadFileHead(path, buffer.data(), buffer.size());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
}

// The whole of DetectCodes: extension filter, read and detection.
void BM_DetectCodes(benchmark::State& state, std::string path, std::size_t size) {
  CScanEngine engine;
  CResultList results;
  for (auto _ : state) {
    engine.DetectCodes(path, &results);
    benchmark::DoNotOptimize(results);
    results.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(size));
}

// A temporary folder holding one file per class, removed on exit.
class TempFiles {
 public:
  explicit TempFiles(const std::vector<Class>& classes) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/detect_bench.XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    m_dir = pattern;
    for (const Class& c : classes) {
      std::string path = m_dir + "/" + c.name + ".txt";
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()),
                static_cast<std::streamsize>(c.bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + path);
      m_paths.push_back(std::move(path));
    }
  }
  ~TempFiles() {
    for (const std::string& p : m_paths) unlink(p.c_str());
    rmdir(m_dir.c_str());
  }
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;
  const std::string& Path(std::size_t k) const { return m_paths[k]; }

 private:
  std::string m_dir;
  std::vector<std::string> m_paths;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const std::vector<Class> classes = MakeClasses();
  PrintFindings(classes);
  const TempFiles files(classes);

  for (const Class& c : classes)
    benchmark::RegisterBenchmark((std::string("DetectInBuffer/") + c.name).c_str(), BM_DetectInBuffer, &c);
  // Every file has kBufferSize bytes, so the read costs the same for each: it
  // is measured once, on the first.
  benchmark::RegisterBenchmark("ReadFileHead/20000_bytes", BM_ReadFileHead, files.Path(0),
                               classes[0].bytes.size());
  for (std::size_t k = 0; k < classes.size(); ++k)
    benchmark::RegisterBenchmark((std::string("DetectCodes/") + classes[k].name).c_str(),
                                 BM_DetectCodes, files.Path(k), classes[k].bytes.size());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
