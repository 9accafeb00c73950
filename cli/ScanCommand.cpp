#include "cli/ScanCommand.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

int CannotScan(const std::string& folder, const char* reason) {
  std::fprintf(stderr, "sokuro-scan: cannot scan '%s': %s\n", ShownPath(folder).c_str(),
               reason);
  return kExitUsage;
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

}  // namespace

std::string CScanCommand::AbsoluteFolder(const std::string& argument) {
  namespace fs = std::filesystem;
  if (argument.empty()) return {};
  std::error_code error;
  const fs::path path = fs::absolute(argument, error);
  if (error) return {};
  // "." and doubled separators can go by the letter; ".." cannot: after a link
  // to a folder it leads where the kernel takes it, not to the folder the text
  // names. So the part up to the last ".." is resolved as the kernel resolves
  // it, and what follows is kept as written.
  fs::path upToLastParent, rest;
  for (const fs::path& part : path) {
    if (part == "..") {
      upToLastParent /= rest;
      upToLastParent /= part;
      rest.clear();
    } else {
      rest /= part;
    }
  }
  fs::path folder = path.lexically_normal();
  if (!upToLastParent.empty()) {
    const fs::path resolved = fs::canonical(upToLastParent, error);
    // A part that does not resolve: the path as given, for the kernel to refuse.
    folder = error ? path : (resolved / rest).lexically_normal();
  }
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

int CScanCommand::Run() {
  const std::string folder = AbsoluteFolder(m_options.folder);
  if (folder.empty()) return CannotScan(m_options.folder, std::strerror(ENOENT));
  {
    // The folder must exist, be a folder and be listable before anything is written.
    CDirReader reader;
    if (!reader.Open(folder)) return CannotScan(folder, std::strerror(reader.Error()));
  }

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

  COutputFile output(stdout);
  std::unique_ptr<CFindingWriter> writer;
  if (m_options.format == ScanOptions::Format::kJsonl)
    writer = std::make_unique<CJsonlFindingWriter>(output);
  else
    writer = std::make_unique<CTextFindingWriter>(output);
  CProgressLine progress;
  CPrinterView view(*writer, output, progress);

  CSokuroJDoc doc(engine);
  doc.OnNewDocument();
  doc.m_bSubfolders = m_options.subfolders ? 1 : 0;
  doc.AddView(&view);

  int status = kExitOk;
  const ListResult listed = doc.StartScan(folder, nullptr);
  // From here on every file or folder that cannot be read is named, one line
  // each, and makes the exit status say so.
  engine.m_report = [&progress](const std::string& path, int error) {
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
  if (listed != ListResult::kListed) {
    // Listable a moment ago: the folder went away or changed in between.
    status = CannotScan(folder, "the folder could not be listed");
  } else {
    while (!doc.m_scanQueue.empty() && !output.Failed()) {
      engine.PumpScans();
      progress.Show(Counts(view, engine), engine.m_strCurrentFile);
    }
    view.PrintPending();
    output.Flush();
    if (output.Failed()) {
      progress.Erase();
      // A reader that went away (`| head`) has what it wanted: no message.
      if (output.Error() != EPIPE)
        std::fprintf(stderr, "sokuro-scan: cannot write the results: %s\n",
                     output.ErrorText().c_str());
      status = kExitWriteError;
    } else {
      progress.Finish(Counts(view, engine));
      if (engine.Unreadable() > 0) status = kExitUnreadable;
    }
  }
  // Detaches the view and leaves the engine before either goes away.
  doc.OnCloseDocument();
  return status;
}
