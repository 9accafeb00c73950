#pragma once
// Driving scans in engine tests.
#include <string>
#include <vector>

#include "engine/ScanEngine.h"
#include "engine/SokuroJDoc.h"

// Records the path of every file the engine examines, in order.
class TracingEngine : public CScanEngine {
 public:
  void DetectCodes(const std::string& path, CResultList* results) override {
    examined.push_back(path);
    CScanEngine::DetectCodes(path, results);
  }
  std::vector<std::string> examined;
};

// Pumps until every queue is empty; returns the number of calls. Bounded, so a
// scan that never ends fails instead of hanging.
inline int PumpToEnd(CScanEngine& engine, int limit = 10000) {
  int calls = 0;
  auto busy = [&] {
    for (CDocument* d : engine.Documents())
      if (auto* doc = dynamic_cast<CSokuroJDoc*>(d); doc && !doc->m_scanQueue.empty()) return true;
    return false;
  };
  while (busy() && calls < limit) {
    engine.PumpScans();
    ++calls;
  }
  return calls;
}
