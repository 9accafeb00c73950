#pragma once
// Running whole scans with and without read-ahead, and what to compare.
#include <poll.h>

#include <chrono>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"
#include "engine/View.h"

// A finding as a comparable tuple: file, label, offset, kind.
using Record = std::tuple<std::string, std::string, std::int32_t, std::int32_t>;

inline std::vector<Record> Records(const CResultList& results) {
  std::vector<Record> out;
  for (const CResultRecord& r : results)
    out.emplace_back(r.m_strFile, r.m_strLabel, r.m_nOffset, r.m_nKind);
  return out;
}

// Logs each hint 20 with the number of findings at that moment, into the
// document's own log and a log shared by several documents.
class LoggingView : public CView {
 public:
  LoggingView(std::string name, CSokuroJDoc& doc, std::vector<std::string>& joint,
              std::vector<std::string>& own)
      : m_name(std::move(name)), m_doc(doc), m_joint(joint), m_own(own) {
    doc.AddView(this);
  }
  void OnUpdate(CView*, int hint) override {
    std::string line = m_name + " " + std::to_string(hint) + " " +
                       std::to_string(m_doc.m_scanResults.size());
    m_joint.push_back(line);
    m_own.push_back(std::move(line));
  }

 private:
  std::string m_name;
  CSokuroJDoc& m_doc;
  std::vector<std::string>& m_joint;
  std::vector<std::string>& m_own;
};

// Records the entries reported unreadable, and those that did not answer, in order.
class ReportingEngine : public CScanEngine {
 public:
  void OnUnreadable(const std::string& path, int error) override {
    unreadable.emplace_back(path, error);
  }
  void OnNoAnswer(const std::string& path, std::chrono::steady_clock::duration) override {
    noAnswer.push_back(path);
  }
  std::vector<std::pair<std::string, int>> unreadable;
  std::vector<std::string> noAnswer;
};

// Waits (at most a tenth of a second) for the read-ahead's signal when no
// document can step; does nothing otherwise. A read that falls due to be
// given up raises no signal: looking again finds it, as the window's clock
// does once a second.
inline void WaitForSignal(CScanEngine& engine) {
  if (!engine.HasQueuedEntries() || engine.CanStep() || engine.ReadAheadSignal() < 0) return;
  pollfd fd{engine.ReadAheadSignal(), POLLIN, 0};
  poll(&fd, 1, 100);
  engine.ClearReadAheadSignal();
}

// Pumps until every queue is empty and the end has been shown, waiting for
// the readers whenever no document can step.
inline void PumpUntilDone(CScanEngine& engine) {
  do {
    engine.PumpScans();
    WaitForSignal(engine);
  } while (engine.HasQueuedEntries() || !engine.m_strCurrentFile.empty());
}

struct ScanTranscript {
  std::vector<std::string> hints;
  std::vector<Record> results;
  std::vector<std::pair<std::string, int>> unreadable;
  std::vector<std::string> noAnswer;
};

// One scan of `folder` from start to end.
inline ScanTranscript ScanOnce(
    const std::string& folder, bool subfolders, int threads, bool stepsWait,
    std::chrono::steady_clock::duration timeout = CScanEngine::kDefaultReadTimeout) {
  ReportingEngine engine;
  engine.SetReadTimeout(timeout);
  engine.SetReadAhead(threads, stepsWait);
  ScanTranscript out;
  {
    CSokuroJDoc doc(engine);
    std::vector<std::string> own;
    LoggingView view("doc", doc, out.hints, own);
    doc.m_bSubfolders = subfolders ? 1 : 0;
    doc.StartScan(folder, nullptr);
    PumpUntilDone(engine);
    out.results = Records(doc.m_scanResults);
    doc.OnCloseDocument();
  }
  out.unreadable = engine.unreadable;
  out.noAnswer = engine.noAnswer;
  return out;
}
