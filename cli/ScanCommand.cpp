#include "cli/ScanCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/CountingEngine.h"
#include "cli/ExitStatus.h"
#include "cli/JsonlFindingWriter.h"
#include "cli/OutputFile.h"
#include "cli/PrinterView.h"
#include "cli/ProgressLine.h"
#include "cli/TextFindingWriter.h"
#include "engine/SokuroJDoc.h"
#include "platform/DirReader.h"
#include "platform/ShownPath.h"
#include "settings/Settings.h"

namespace {

// --quiet: findings are counted, never written.
class CNoFindingWriter : public CFindingWriter {
 public:
  void Write(const CResultRecord&) override {}
};

std::unique_ptr<CFindingWriter> MakeWriter(const ScanOptions& options, COutputFile& output) {
  if (options.quiet) return std::make_unique<CNoFindingWriter>();
  if (options.format == ScanOptions::Format::kJsonl)
    return std::make_unique<CJsonlFindingWriter>(output);
  return std::make_unique<CTextFindingWriter>(
      output,
      options.filesWithMatches ? CTextFindingWriter::Content::kNamesOnly
                               : CTextFindingWriter::Content::kFindings,
      options.nullAfterName);
}

// The desktop program's extension lists and mode, read and never written: the
// scanner must not create or repair the user's settings. While all stored
// lists are empty the desktop program would write its default lists at its
// next start; the same defaults are used here, in memory only.
void ApplyStoredFilter(CScanEngine& engine) {
  const CSettings store;
  const CSettings::ListSettings stored = store.ReadLists();
  if (stored.AllListsEmpty()) {
    engine.m_nList = CScanEngine::DefaultExclusionList();
    engine.m_yList = CScanEngine::DefaultInclusionList();
  } else {
    engine.m_nList = stored.nList;
    engine.m_yList = stored.yList;
  }
  engine.m_nHowSh = stored.howSh;
  engine.m_bSkipBinary = stored.skipBinary != 0;
}

ScanCounts Counts(const CPrinterView& view, const CCountingEngine& engine) {
  return {view.FilesExamined(), engine.FoldersListed(), view.FindingsWritten(), engine.Unreadable()};
}

// A folder's path as the engine takes it, ending with '/'. The entries found
// in it are named by appending to it, so each is printed below the path as
// the user typed it ("." gives "./name"), as find, grep and rg print them.
std::string AsFolder(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path : path + '/';
}

// Only the scan's own file is queued, not its folder.
void QueueFile(CSokuroJDoc& doc, const std::string& path) {
  doc.m_scanResults.clear();
  doc.m_scanQueue.clear();
  CDirEntry entry;
  entry.m_strPath = path;
  doc.m_scanQueue.push_back(std::move(entry));
}

}  // namespace

CScanCommand::PathCheck CScanCommand::CheckPath(const std::string& path) {
  using Kind = PathCheck::Kind;
  if (path.empty()) return {Kind::kUnusable, std::strerror(ENOENT)};
  {
    CDirReader reader;
    if (reader.Open(AsFolder(path))) return {Kind::kFolder, {}};
    if (reader.Error() != ENOTDIR) return {Kind::kUnusable, std::strerror(reader.Error())};
  }
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {Kind::kUnusable, std::strerror(errno)};
  // FIFOs, sockets and devices are never read, named or not: a FIFO could
  // hold up the scan for ever, a device could be a tape that rewinds.
  if (!S_ISREG(status.st_mode)) return {Kind::kUnusable, "not a regular file or folder"};
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {Kind::kUnusable, std::strerror(errno)};
  close(fd);
  return {Kind::kFile, {}};
}

int CScanCommand::Run() {
  CCountingEngine engine;
  const auto timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(m_options.readTimeout));
  engine.SetReadTimeout(timeout);
  // Reader threads read ahead of the scan; it waits for what it needs next.
  // A read that may be given up must be on a reader thread, so --jobs 1 has
  // one reader too, unless reads are waited for as long as they take: then
  // the scan reads each file itself, which costs no hand-over.
  if (m_options.jobs > 1 || timeout > std::chrono::steady_clock::duration::zero())
    engine.SetReadAhead(m_options.jobs, true);
  if (m_options.useDefaults)
    engine.ResetFilterToDefaults();
  else
    ApplyStoredFilter(engine);
  if (m_options.readBinary) engine.m_bSkipBinary = false;

  COutputFile output(stdout, m_bStdoutClosed);
  const std::unique_ptr<CFindingWriter> writer = MakeWriter(m_options, output);
  CProgressLine progress(!m_options.quiet);
  CPrinterView view(*writer, output, progress);

  CSokuroJDoc doc(engine);
  doc.OnNewDocument();
  doc.m_bSubfolders = m_options.subfolders ? 1 : 0;
  doc.AddView(&view);

  // Every file or folder met in a scan that cannot be read is named, one line
  // each, and makes the exit status say so.
  const auto reportUnreadable = [&progress](const std::string& path, int error) {
    progress.Erase();
    std::fprintf(stderr, "sokuro-scan: cannot read '%s': %s\n", ShownPath(path).c_str(),
                 std::strerror(error));
  };
  engine.m_reportNoAnswer = [&progress](const std::string& path,
                                        std::chrono::steady_clock::duration waited) {
    progress.Erase();
    std::fprintf(stderr, "sokuro-scan: '%s' did not answer within %g s\n",
                 ShownPath(path).c_str(), std::chrono::duration<double>(waited).count());
  };
  int scanned = 0;     // paths given that were scanned
  int notScanned = 0;  // paths given that could not be
  const auto cannotScan = [&](const std::string& path, const std::string& reason) {
    progress.Erase();
    std::fprintf(stderr, "sokuro-scan: cannot scan '%s': %s\n", ShownPath(path).c_str(),
                 reason.c_str());
    ++notScanned;
  };
  // --quiet has its answer at the first finding.
  const auto done = [&] {
    return output.Failed() || (m_options.quiet && view.FindingsWritten() > 0);
  };

  // One path after another, so that the findings come in the order given.
  for (const std::string& path : m_options.paths) {
    if (done()) break;
    const PathCheck check = CheckPath(path);
    if (check.kind == PathCheck::Kind::kUnusable) {
      cannotScan(path, check.reason);
      continue;
    }
    if (check.kind == PathCheck::Kind::kFolder) {
      engine.m_strNamedFile.clear();
      // The folder was checked a moment ago: a failure to list it now is
      // told as the path's own, not as an unreadable entry.
      engine.m_report = nullptr;
      const ListResult listed = doc.StartScan(AsFolder(path), nullptr);
      engine.m_report = reportUnreadable;
      if (listed != ListResult::kListed) {
        // Listable a moment ago: the folder went away or changed in between.
        cannotScan(path, "the folder could not be listed");
        continue;
      }
    } else {
      engine.m_strNamedFile = path;
      engine.m_report = reportUnreadable;
      QueueFile(doc, path);
    }
    ++scanned;
    while (!doc.m_scanQueue.empty() && !done()) {
      engine.PumpScans();
      progress.Show(Counts(view, engine), engine.m_strCurrentFile);
    }
  }
  view.PrintPending();
  output.Flush();

  int status = kExitOk;
  if (output.Failed()) {
    progress.Erase();
    // A reader that went away (`| head`) has what it wanted: no message.
    if (output.Error() != EPIPE)
      std::fprintf(stderr, "sokuro-scan: cannot write the results: %s\n",
                   output.ErrorText().c_str());
    // Standard output closed (`>&-`) is a mistake in how the program was
    // started, as grep takes it, not a destination that failed.
    status = output.Error() == EBADF ? kExitUsage : kExitWriteError;
  } else {
    if (scanned > 0) progress.Finish(Counts(view, engine));
    if (scanned == 0)
      status = kExitUsage;
    else if (notScanned > 0 || engine.Unreadable() > 0)
      status = kExitUnreadable;
    // As grep -q: a finding answers the question whatever else went wrong;
    // without one, an error says more than "not found".
    if (m_options.quiet)
      status = view.FindingsWritten() > 0 ? kExitOk : status == kExitOk ? kExitNotFound : status;
  }
  // Detaches the view and leaves the engine before either goes away.
  doc.OnCloseDocument();
  return status;
}
