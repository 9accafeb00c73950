#include "cli/CountingEngine.h"

ListResult CCountingEngine::ListFolder(const std::string& folder, CScanQueue& queue) {
  ListResult result = CScanEngine::ListFolder(folder, queue);
  if (result == ListResult::kListed) ++m_nFoldersListed;
  return result;
}
