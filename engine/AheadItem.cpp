#include "engine/AheadItem.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/FileHead.h"

namespace {

// Reads in progress on any thread, and a count of those that have ended. A
// read that finds the process out of descriptors waits for another one to
// end (and so close its own) and tries again: the readers together never
// need more descriptors than one read at a time does, so a scan finds with
// many readers what it finds with one, as long as one read can run.
std::mutex g_mutex;
std::condition_variable g_ended;
int g_reading = 0;
unsigned long g_endedCount = 0;

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace

void CAheadItem::Fill() {
  // Read into the thread's own buffer, kept from file to file, and kept here
  // are only the bytes that came: most files are far shorter than a head.
  thread_local std::vector<unsigned char> buffer;
  if (m_kind == Kind::kHead && buffer.size() < m_nHeadBytes) buffer.resize(m_nHeadBytes);
  for (;;) {
    unsigned long endedBefore;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      ++g_reading;
      endedBefore = g_endedCount;
    }
    int error;
    if (m_kind == Kind::kListing) {
      m_listing = ReadFolderListing(m_strPath);
      error = m_listing.error;
    } else {
      m_nRead = ReadFileHead(m_strPath, buffer.data(), m_nHeadBytes, &m_nError);
      error = m_nRead < 0 ? m_nError : 0;
    }
    std::unique_lock<std::mutex> lock(g_mutex);
    --g_reading;
    ++g_endedCount;
    g_ended.notify_all();
    if (!OutOfDescriptors(error)) break;
    // Another read ended meanwhile and closed its descriptors: try at once.
    if (g_endedCount != endedBefore + 1) continue;
    // Alone, the limit is the limit: the error stands, as for a scan with
    // one reader.
    if (g_reading == 0) break;
    // A read that never answers holds its descriptors for ever; asking again
    // now and then lets this one go on once anything else has closed.
    const unsigned long ended = g_endedCount;
    g_ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return g_endedCount != ended; });
  }
  if (m_kind == Kind::kHead && m_nRead > 0) m_head.assign(buffer.begin(), buffer.begin() + m_nRead);
}
