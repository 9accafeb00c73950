#pragma once
#include <cstdint>
#include <string>

#include "engine/ScanEngine.h"

// The scan engine, counting the folders it lists, for the progress display.
class CCountingEngine : public CScanEngine {
 public:
  ListResult ListFolder(const std::string& folder, CScanQueue& queue) override;

  // Folders whose entries were appended to a queue.
  std::int64_t FoldersListed() const { return m_nFoldersListed; }

 private:
  std::int64_t m_nFoldersListed = 0;
};
