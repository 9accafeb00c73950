/*
 * Adds tallies to the base engine's scan hooks, with m_report doubling as the switch that turns
 * counting of unreadable entries on.
 */
#include "cli/CountingEngine.h"

ListResult CCountingEngine::ListFolder(const std::string& folder, CScanQueue& queue) {
  ListResult result = CScanEngine::ListFolder(folder, queue);
  if (result == ListResult::kListed) ++m_nFoldersListed;
  return result;
}

void CCountingEngine::OnUnreadable(const std::string& path, int error) {
  if (!m_report) return;
  ++m_nUnreadable;
  m_report(path, error);
}

void CCountingEngine::OnNoAnswer(const std::string& path,
                                 std::chrono::steady_clock::duration timeout) {
  if (!m_report) return;
  // Counted even when m_reportNoAnswer is empty, since only m_report gates the tally.
  ++m_nUnreadable;
  if (m_reportNoAnswer) m_reportNoAnswer(path, timeout);
}

bool CCountingEngine::PassesExtensionFilter(const std::string& path) {
  // Compares exact strings, so "./a" does not match "a".
  if (!m_strNamedFile.empty() && path == m_strNamedFile) return true;
  return CScanEngine::PassesExtensionFilter(path);
}
