#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "cli/ScanCounts.h"

// The progress line on stderr: counts and the path being examined, rewritten
// in place ("\r" then erase to the end of the line) at most ten times a second,
// and a one-line summary at the end. The line fits the terminal's width (80
// columns when it cannot be told), cutting the path from the left. It does
// nothing unless stderr is a terminal, so redirected stderr carries only error
// messages, nor when it is not `wanted` (--quiet).
class CProgressLine {
 public:
  explicit CProgressLine(bool wanted = true);

  bool Active() const { return m_bActive; }
  // Whether stdout is the terminal the line is drawn on: the line has to be
  // erased before findings are written there.
  bool SharesStdout() const { return m_bSharesStdout; }

  // Redraws the line, unless it was drawn less than a tenth of a second ago.
  void Show(const ScanCounts& counts, std::string_view currentPath);
  // Removes the line from the terminal, if it is shown.
  void Erase();
  // Removes the line and writes the summary in its place.
  void Finish(const ScanCounts& counts);

  // "12 files examined, 3 folders listed, 5 findings".
  static std::string Summary(const ScanCounts& counts);
  // `text` (valid UTF-8) if it fits in `columns` terminal columns; else "..."
  // followed by as much of its end as fits. Wide (East Asian) characters take
  // two columns.
  static std::string FitFromLeft(std::string_view text, int columns);

 private:
  void Put(std::string_view bytes);

  bool m_bActive = false;
  bool m_bSharesStdout = false;
  bool m_bShown = false;  // a progress line is on the terminal now
  bool m_bDrawn = false;  // a progress line was drawn at m_lastDrawn
  std::chrono::steady_clock::time_point m_lastDrawn;
};
