#include "cli/ProgressLine.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/ShownPath.h"

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::string_view kEraseLine = "\r\x1b[K";
constexpr std::string_view kEllipsis = "...";

// Columns of one code point: two for the wide East Asian ranges, one otherwise.
// Counting a character too wide only shortens the line, so the ranges are broad.
int Columns(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
                    (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

struct CodePoint {
  std::size_t start;  // byte offset in the text
  int columns;
};

// The code points of valid UTF-8 text with their widths.
std::vector<CodePoint> Split(std::string_view text) {
  std::vector<CodePoint> points;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back({i, Columns(c)});
    i += len;
  }
  return points;
}

std::string Counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

CProgressLine::CProgressLine(bool wanted) {
  if (!wanted || !isatty(STDERR_FILENO)) return;
  m_bActive = true;
  struct stat out{}, err{};
  m_bSharesStdout = isatty(STDOUT_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
                    fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

void CProgressLine::Show(const ScanCounts& counts, std::string_view currentPath) {
  if (!m_bActive) return;
  auto now = std::chrono::steady_clock::now();
  if (m_bDrawn && now - m_lastDrawn < kRedrawInterval) return;
  m_bDrawn = true;
  m_lastDrawn = now;

  // The width is asked for at each draw, so a resized window is followed.
  winsize size{};
  const int columns =
      ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  // The counts come first, the path gets the rest of the line. The last column
  // stays free: writing into it makes some terminals wrap.
  std::string line = Counted(counts.files, "file", "files") + " examined, " +
                     Counted(counts.folders, "folder", "folders") + " listed: ";
  const int width = columns - 1;
  const int room = width - static_cast<int>(line.size());  // the counts are ASCII
  if (room > static_cast<int>(kEllipsis.size()))
    line += FitFromLeft(ShownPath(currentPath), room);
  else
    line.resize(static_cast<std::size_t>(std::max(width, 0)));
  Put(std::string(kEraseLine) + line);
  m_bShown = true;
}

void CProgressLine::Erase() {
  if (!m_bShown) return;
  Put(kEraseLine);
  m_bShown = false;
}

void CProgressLine::Finish(const ScanCounts& counts) {
  if (!m_bActive) return;
  Erase();
  Put(Summary(counts) + "\n");
}

std::string CProgressLine::Summary(const ScanCounts& counts) {
  std::string summary = Counted(counts.files, "file", "files") + " examined, " +
                        Counted(counts.folders, "folder", "folders") + " listed, " +
                        Counted(counts.findings, "finding", "findings");
  if (counts.unreadable > 0) summary += ", " + Counted(counts.unreadable, "entry", "entries") + " unreadable";
  return summary;
}

std::string CProgressLine::FitFromLeft(std::string_view text, int columns) {
  std::vector<CodePoint> points = Split(text);
  int total = 0;
  for (const CodePoint& p : points) total += p.columns;
  if (total <= columns) return std::string(text);

  if (columns <= static_cast<int>(kEllipsis.size()))
    return std::string(kEllipsis.substr(0, static_cast<std::size_t>(std::max(columns, 0))));
  // Keep the longest end of the text that fits next to the ellipsis.
  int room = columns - static_cast<int>(kEllipsis.size());
  std::size_t start = text.size();
  for (auto it = points.rbegin(); it != points.rend() && room >= it->columns; ++it) {
    room -= it->columns;
    start = it->start;
  }
  return std::string(kEllipsis) + std::string(text.substr(start));
}

void CProgressLine::Put(std::string_view bytes) {
  // stderr is unbuffered: each piece reaches the terminal at once. A terminal
  // that cannot take the progress line is no reason to stop the scan.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stderr) != bytes.size()) clearerr(stderr);
}
