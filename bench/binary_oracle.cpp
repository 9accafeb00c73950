// Checks binaryformat::IdentifyBinaryFormat against libmagic over a real folder
// tree. Every regular file (symbolic links are not followed) gives its first
// 20000 bytes to both. A file we call binary that libmagic calls text (a MIME
// type text/*, or a character encoding other than "binary") is a fault; a file
// libmagic calls binary and we do not is a miss, counted by MIME type. Files of
// fewer than 4 bytes (libmagic calls them binary or empty; no signature is that
// short) are not counted as misses.
//
//   binary_oracle [--faults-only] [--list-missed] [--max-files N] [FOLDER]
//
// FOLDER defaults to /usr. --faults-only asks libmagic only about the files we
// call binary (fast enough for a test over all of /usr); misses are not counted
// then. Exit status: 0 with no fault, 1 with faults, 2 for bad arguments or when
// libmagic cannot be loaded.

#include <fcntl.h>
#include <ftw.h>
#include <magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/BinaryFormat.h"

namespace {

constexpr int kHeadSize = 20000;
constexpr int kRepeat = 16;  // calls of ours per file, timed together

using Clock = std::chrono::steady_clock;

struct Options {
  bool faultsOnly = false;
  bool listMissed = false;
  long maxFiles = -1;
  std::string root = "/usr";
};

struct Fault {
  std::string path, format, magic;
};

struct Tally {
  long seen = 0, unreadable = 0, tiny = 0, oursBinary = 0, magicCalls = 0, magicBinary = 0;
  long missed = 0;
  double oursNs = 0, magicNs = 0;
  long oursCalls = 0;
  std::vector<Fault> faults;
  std::map<std::string, long> missedByType;
  std::vector<std::pair<std::string, std::string>> missedFiles;
};

Options g_options;
Tally g_tally;
magic_t g_magic = nullptr;
std::vector<unsigned char> g_head(kHeadSize);
volatile const char* g_sink;

// libmagic's answer for the head: "type; charset=encoding".
std::string AskMagic(int n) {
  const auto start = Clock::now();
  const char* answer = magic_buffer(g_magic, g_head.data(), static_cast<std::size_t>(n));
  g_tally.magicNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  ++g_tally.magicCalls;
  return answer ? answer : "(error)";
}

bool MagicCallsText(const std::string& answer) {
  const std::size_t semi = answer.find(';');
  const std::string type = answer.substr(0, semi);
  const std::string encoding =
      semi == std::string::npos ? "" : answer.substr(answer.find('=', semi) + 1);
  return type.rfind("text/", 0) == 0 || (encoding != "binary" && !encoding.empty());
}

int ReadHead(const char* path) {
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int got = 0;
  while (got < kHeadSize) {
    const ssize_t r = read(fd, g_head.data() + got, static_cast<std::size_t>(kHeadSize - got));
    if (r < 0) {
      close(fd);
      return -1;
    }
    if (r == 0) break;
    got += static_cast<int>(r);
  }
  close(fd);
  return got;
}

int Visit(const char* path, const struct stat* st, int type, struct FTW*) {
  if (type != FTW_F || !S_ISREG(st->st_mode)) return 0;
  if (g_options.maxFiles >= 0 && g_tally.seen >= g_options.maxFiles) return 1;
  const int n = ReadHead(path);
  if (n < 0) {
    ++g_tally.unreadable;
    return 0;
  }
  ++g_tally.seen;

  const auto start = Clock::now();
  const char* ours = nullptr;
  for (int k = 0; k < kRepeat; ++k) {
    ours = binaryformat::IdentifyBinaryFormat(g_head.data(), n);
    g_sink = ours;
  }
  g_tally.oursNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  g_tally.oursCalls += kRepeat;

  if (ours) ++g_tally.oursBinary;
  if (g_options.faultsOnly && !ours) return 0;
  const std::string answer = AskMagic(n);
  const bool text = MagicCallsText(answer);
  if (ours && text) g_tally.faults.push_back({path, ours, answer});
  if (!text && n < 4) {
    ++g_tally.tiny;
  } else if (!text) {
    ++g_tally.magicBinary;
    if (!ours) {
      ++g_tally.missed;
      const std::string mime = answer.substr(0, answer.find(';'));
      ++g_tally.missedByType[mime];
      if (g_options.listMissed) g_tally.missedFiles.emplace_back(path, mime);
    }
  }
  return 0;
}

bool ParseOptions(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--faults-only") {
      g_options.faultsOnly = true;
    } else if (arg == "--list-missed") {
      g_options.listMissed = true;
    } else if (arg == "--max-files" && k + 1 < argc) {
      char* end = nullptr;
      g_options.maxFiles = std::strtol(argv[++k], &end, 10);
      if (*end != '\0' || g_options.maxFiles < 0) return false;
    } else if (!arg.empty() && arg[0] != '-') {
      g_options.root = arg;
    } else {
      return false;
    }
  }
  return true;
}

void Report() {
  const Tally& t = g_tally;
  std::printf("folder:                 %s\n", g_options.root.c_str());
  std::printf("files seen:             %ld (unreadable, skipped: %ld)\n", t.seen, t.unreadable);
  std::printf("binary, ours:           %ld\n", t.oursBinary);
  std::printf("  of those, text to libmagic (faults): %zu\n", t.faults.size());
  for (const Fault& f : t.faults)
    std::printf("  FAULT %s: ours %s, libmagic %s\n", f.path.c_str(), f.format.c_str(),
                f.magic.c_str());
  if (!g_options.faultsOnly) {
    std::printf("binary, libmagic:       %ld (and %ld files under 4 bytes)\n", t.magicBinary,
                t.tiny);
    std::printf("  of those, missed by ours: %ld\n", t.missed);
    std::vector<std::pair<long, std::string>> types;
    for (const auto& [mime, count] : t.missedByType) types.emplace_back(count, mime);
    std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    if (types.size() > 20) types.resize(20);
    for (const auto& [count, mime] : types) std::printf("  %8ld  %s\n", count, mime.c_str());
    for (const auto& [path, mime] : t.missedFiles)
      std::printf("  MISSED %s: %s\n", path.c_str(), mime.c_str());
  }
  std::printf("time per call, ours:     %.1f ns\n", t.oursCalls ? t.oursNs / t.oursCalls : 0.0);
  std::printf("time per call, libmagic: %.1f us (%ld calls)\n",
              t.magicCalls ? t.magicNs / t.magicCalls / 1000.0 : 0.0, t.magicCalls);
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv)) {
    std::fprintf(stderr,
                 "usage: binary_oracle [--faults-only] [--list-missed] [--max-files N] "
                 "[FOLDER]\n");
    return 2;
  }
  g_magic = magic_open(MAGIC_MIME_TYPE | MAGIC_MIME_ENCODING);
  if (!g_magic || magic_load(g_magic, nullptr) != 0) {
    std::fprintf(stderr, "binary_oracle: cannot load libmagic's database: %s\n",
                 g_magic ? magic_error(g_magic) : "magic_open failed");
    return 2;
  }
  if (nftw(g_options.root.c_str(), Visit, 64, FTW_PHYS) < 0) {
    std::fprintf(stderr, "binary_oracle: cannot walk %s: %s\n", g_options.root.c_str(),
                 std::strerror(errno));
    magic_close(g_magic);
    return 2;
  }
  Report();
  magic_close(g_magic);
  return g_tally.faults.empty() ? 0 : 1;
}
