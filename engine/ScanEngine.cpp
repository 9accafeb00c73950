#include "engine/ScanEngine.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "engine/ReadAhead.h"
#include "engine/SokuroJDoc.h"
#include "platform/Cp932.h"
#include "platform/FolderListing.h"

CScanEngine::CScanEngine() { ResetFilterToDefaults(); }

CScanEngine::~CScanEngine() = default;

CScanEngine::ExtensionList CScanEngine::DefaultExclusionList() {
  return {"EXE", "DLL", "BMP"};
}

CScanEngine::ExtensionList CScanEngine::DefaultInclusionList() {
  return {kNoExtension, "LOG", "TXT"};
}

void CScanEngine::ResetFilterToDefaults() {
  m_nList = DefaultExclusionList();
  m_yList = DefaultInclusionList();
  m_nHowSh = kHowShExclude;
  m_bSkipBinary = true;
}

void CScanEngine::AddDocument(CDocument* document) {
  if (std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
    m_documents.push_back(document);
}

void CScanEngine::RemoveDocument(CDocument* document) {
  std::erase(m_documents, document);
}

void CScanEngine::SetReadAhead(int threads, bool stepsWait) {
  m_bStepsWait = stepsWait;
  if (threads == ReadAheadThreads()) return;
  if (threads > 0 && !m_pReadySignal) m_pReadySignal = std::make_shared<CReadAhead::Signal>();
  m_pReadAhead = threads > 0 ? std::make_unique<CReadAhead>(threads, m_pReadySignal) : nullptr;
  // Enough entries ahead to keep every reader busy while the pump takes one.
  m_nAheadWindow = static_cast<std::size_t>(std::max(8, 3 * threads));
  // The old readers' lanes are gone, and with them the reads they had not
  // done: entries waiting for those are asked for again. Data already there
  // is kept.
  for (CDocument* document : m_documents) {
    auto* doc = dynamic_cast<CSokuroJDoc*>(document);
    if (!doc) continue;
    CScanQueue& queue = doc->m_scanQueue;
    queue.ReadLane().reset();
    for (std::size_t i = 0; i < queue.size(); ++i) {
      CDirEntry& entry = queue.at(i);
      if (entry.m_pAhead && !entry.m_pAhead->Done()) {
        entry.m_pAhead.reset();
        entry.m_bAheadLooked = false;
      }
    }
  }
}

int CScanEngine::ReadAheadThreads() const { return m_pReadAhead ? m_pReadAhead->Threads() : 0; }

int CScanEngine::ReadAheadSignal() const { return m_pReadySignal ? m_pReadySignal->Fd() : -1; }

void CScanEngine::ClearReadAheadSignal() {
  if (m_pReadySignal) m_pReadySignal->Clear();
}

bool CScanEngine::ListsStartFolderInPump() const { return m_pReadAhead && !m_bStepsWait; }

void CScanEngine::SetReadTimeout(std::chrono::steady_clock::duration timeout) {
  m_readTimeout = std::max(timeout, std::chrono::steady_clock::duration::zero());
}

namespace {

using Clock = std::chrono::steady_clock;

// A waiting step looks again this often at an item no reader has begun, whose
// clock has not started.
constexpr auto kLookAgain = std::chrono::milliseconds(100);

// When the pump gives up `item`, whose data has not come: `timeout` after its
// reader began it, or after the pump found it stalled at the head of its
// queue; max() while neither has happened or it is never given up.
Clock::time_point GiveUpTime(const CAheadItem& item) {
  if (item.Timeout() == Clock::duration::zero()) return Clock::time_point::max();
  const Clock::time_point started = item.StartedAt();
  if (started != Clock::time_point::max()) return started + item.Timeout();
  if (item.m_stalledSince != Clock::time_point::max()) return item.m_stalledSince + item.Timeout();
  return Clock::time_point::max();
}

}  // namespace

void CScanEngine::PumpScans() {
  if (m_bPumpBusy) return;
  m_bPumpBusy = 1;
  if (m_pReadAhead) m_pReadAhead->Poke();
  std::string current;
  // By index: a view told of a file may close a document.
  for (std::size_t k = 0; k < m_documents.size(); ++k) {
    auto* doc = dynamic_cast<CSokuroJDoc*>(m_documents[k]);
    if (!doc || doc->m_scanQueue.empty()) continue;
    current = doc->m_scanQueue.front().m_strPath;
    const HeadStep step = m_pReadAhead ? ReadAheadFor(*doc) : HeadStep::kTake;
    // Its data has not come: the document's turn passes, the entry stays.
    if (step == HeadStep::kLater) continue;
    // Taken off the queue before it is handled, so that whatever a view does
    // on the file's hint (even a new scan) finds a consistent queue.
    CDirEntry entry = std::move(doc->m_scanQueue.front());
    doc->m_scanQueue.pop_front();
    if (step == HeadStep::kGivenUp) {
      // Named, and otherwise passed over as an unreadable entry is: a file
      // still counts as examined, a folder adds no entries.
      OnNoAnswer(entry.m_strPath, entry.m_pAhead->Timeout());
      if (!entry.IsFolder()) doc->OnFileScanned();
      continue;
    }
    m_pTaken = entry.m_pAhead.get();
    if (!entry.IsFolder()) {
      DetectCodes(entry.m_strPath, &doc->m_scanResults);
      m_pTaken = nullptr;
      doc->OnFileScanned();
    } else if (entry.m_bStart || doc->m_bSubfolders) {
      ListFolder(entry.m_strPath, doc->m_scanQueue);
    }
    m_pTaken = nullptr;
  }
  m_strCurrentFile = std::move(current);
  m_bPumpBusy = 0;
}

bool CScanEngine::NeedsData(const CSokuroJDoc& doc, CDirEntry& entry) {
  if (entry.IsFolder()) return entry.m_bStart || doc.m_bSubfolders;
  return PassesExtensionFilter(entry.m_strPath);
}

void CScanEngine::AskFor(CSokuroJDoc& doc, CDirEntry& entry) {
  std::shared_ptr<CReadAhead::Lane>& lane = doc.m_scanQueue.ReadLane();
  if (!lane) lane = m_pReadAhead->NewLane();
  entry.m_pAhead = std::make_shared<CAheadItem>(
      entry.IsFolder() ? CAheadItem::Kind::kListing : CAheadItem::Kind::kHead, entry.m_strPath,
      kBytesRead, m_readTimeout);
  m_pReadAhead->Submit(lane, entry.m_pAhead);
}

CScanEngine::HeadStep CScanEngine::ReadAheadFor(CSokuroJDoc& doc) {
  CScanQueue& queue = doc.m_scanQueue;
  // The filter and the subfolder switch as they stand now decide what is
  // read; they are asked again when the entry is taken, since either may
  // change in between.
  const std::size_t ahead = std::min(queue.size(), m_nAheadWindow);
  // Asked for in batches, once half the window has been taken: a reader
  // then finds several jobs when it wakes, rather than being woken for each
  // file (on a warm local disk one reader keeps well ahead of the pump).
  std::size_t looked = 0;
  while (looked < ahead && queue.at(looked).m_bAheadLooked) ++looked;
  for (std::size_t i = looked > ahead / 2 ? ahead : looked; i < ahead; ++i) {
    CDirEntry& entry = queue.at(i);
    if (entry.m_bAheadLooked) continue;
    entry.m_bAheadLooked = true;
    if (NeedsData(doc, entry)) AskFor(doc, entry);
  }
  CDirEntry& head = queue.front();
  // A file the filter now turns away is dropped, read or not.
  if (!NeedsData(doc, head)) return HeadStep::kTake;
  if (!head.m_pAhead) AskFor(doc, head);  // not wanted when it was looked at
  CAheadItem& item = *head.m_pAhead;
  if (item.Done()) return HeadStep::kTake;
  CReadAhead::Lane& lane = *queue.ReadLane();
  if (item.Timeout() == Clock::duration::zero()) {
    if (!m_bStepsWait) return HeadStep::kLater;
    // No reader has started on it (on a local disk the readers may lag
    // behind the pump): read it here rather than wait for one to come.
    if (m_pReadAhead->TakeBack(lane, item)) {
      item.Fill();
      item.MarkDone();
    } else {
      m_pReadAhead->Wait(item);
    }
    return HeadStep::kTake;
  }
  // A read that may be given up is made by a reader, never here.
  for (;;) {
    if (item.Done()) return HeadStep::kTake;
    // An item no reader can begin, its lane's slots all held by hung reads,
    // gets its time counted from now.
    if (item.StartedAt() != Clock::time_point::max() || !m_pReadAhead->Stalled(lane))
      item.m_stalledSince = Clock::time_point::max();
    else if (item.m_stalledSince == Clock::time_point::max())
      item.m_stalledSince = Clock::now();
    const Clock::time_point due = GiveUpTime(item);
    const Clock::time_point now = Clock::now();
    if (now >= due)
      return m_pReadAhead->GiveUp(lane, item) ? HeadStep::kGivenUp : HeadStep::kTake;
    if (!m_bStepsWait) return HeadStep::kLater;
    // Until the deadline; an item not begun yet is looked at again shortly,
    // since its clock starts only when a reader takes it.
    m_pReadAhead->Wait(item, due != Clock::time_point::max() ? due : now + kLookAgain);
  }
}

void CScanEngine::PumpScansFor(std::chrono::steady_clock::duration budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  do {
    PumpScans();
  } while (!m_bPumpBusy && CanStep() && std::chrono::steady_clock::now() < deadline);
}

bool CScanEngine::HasQueuedEntries() const {
  return std::any_of(m_documents.begin(), m_documents.end(), [](CDocument* document) {
    auto* doc = dynamic_cast<CSokuroJDoc*>(document);
    return doc && !doc->m_scanQueue.empty();
  });
}

bool CScanEngine::CanStep() const {
  // Armed before looking: data that comes after the look still signals.
  if (m_pReadAhead) m_pReadySignal->Arm();
  const Clock::time_point now = Clock::now();
  return std::any_of(m_documents.begin(), m_documents.end(), [this, now](CDocument* document) {
    auto* doc = dynamic_cast<CSokuroJDoc*>(document);
    if (!doc || doc->m_scanQueue.empty()) return false;
    const CAheadItem* item = doc->m_scanQueue.front().m_pAhead.get();
    // A read due to be given up is a step to take as well.
    return !m_pReadAhead || !item || item->Done() || now >= GiveUpTime(*item);
  });
}

void CScanEngine::OnUnreadable(const std::string&, int) {}

void CScanEngine::OnNoAnswer(const std::string&, std::chrono::steady_clock::duration) {}

ListResult CScanEngine::ListFolder(const std::string& folder, CScanQueue& queue) {
  FolderListing listing;
  if (m_pTaken && m_pTaken->GetKind() == CAheadItem::Kind::kListing &&
      m_pTaken->Path() == folder && m_pTaken->Done())
    listing = std::move(m_pTaken->m_listing);
  else
    listing = ReadFolderListing(folder);
  if (listing.error) {
    OnUnreadable(folder, listing.error);
    return ListResult::kUnreadable;
  }
  if (!queue.AdmitFolder(listing.identity, listing.fileSystem)) return ListResult::kSkipped;
  // Links in a pseudo file system that lead out of it (/proc/PID/root, cwd,
  // exe, fd/N) are not followed: a scan of /proc stays in /proc.
  const bool pseudo = IsPseudoFileSystem(listing.fileSystem);
  for (const FolderListing::Item& e : listing.items) {
    // Skips "." and "..", and every hidden file or folder.
    if (e.name.empty() || e.name.front() == '.') continue;
    if (pseudo && e.linksElsewhere) continue;
    CDirEntry entry;
    entry.m_strPath.reserve(folder.size() + e.name.size() + 1);
    entry.m_strPath.append(folder).append(e.name);
    if (e.isFolder) {
      entry.m_strPath.push_back('/');
      entry.m_nAttributes = CDirEntry::kAttrFolder;
    }
    queue.push_back(std::move(entry));
  }
  return ListResult::kListed;
}

std::int32_t CScanEngine::FindLastChar(const std::string& text, char ch) {
  auto pos = text.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<std::int32_t>(pos);
}

void CScanEngine::CopyBytes(unsigned char* dest, const unsigned char* src, std::int32_t n) {
  if (n < 0) n = 0;
  std::copy_n(src, n, dest);
  dest[n] = 0;
  dest[n + 1] = 0;
}

std::int32_t CScanEngine::JisToSjis(unsigned char* dest, const unsigned char* src,
                                    std::int32_t startTwoByte) {
  bool twoByte = startTwoByte != 0;
  std::int32_t i = 0, o = 0;
  if (src[0] == 0) {
    dest[0] = 0;
    return 0;
  }
  for (;;) {
    // Each comparison stops at the first mismatch, so none reads past the zero.
    if (src[i] == 0x1B && src[i + 1] == '$' && src[i + 2] == 'B') {
      twoByte = true;
      i += 3;
    }
    if (src[i] == 0x1B && src[i + 1] == '(' && src[i + 2] == 'B') {
      twoByte = false;
      i += 3;
    }
    if (src[i] == 0) break;
    if (!twoByte) {
      dest[o++] = src[i];
    } else {
      // A pair cut off by the end of the text ends the conversion without
      // output: its first byte alone has no Shift-JIS form. So the output is
      // never longer than the input and strlen(src) + 1 bytes always suffice.
      if (src[i + 1] == 0) break;
      // A pair outside JIS X 0208's range gives 0x00 0x00, which ends the
      // text for every reader that takes the result as a string.
      std::uint16_t code = cp932::JisPairToSjis(src[i], src[i + 1]);
      dest[o] = static_cast<unsigned char>(code >> 8);
      dest[o + 1] = static_cast<unsigned char>(code & 0xFF);
      o += 2;
      i += 1;
    }
    i += 1;
    if (src[i] == 0) break;
  }
  dest[o] = 0;
  return o;
}

// ASCII letters always; other letters by the locale's upper-case mapping.
std::string CScanEngine::UpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    for (char c : text) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    return out;
  }
  std::mbstate_t in{}, st{};
  char buf[MB_LEN_MAX];
  for (std::size_t i = 0; i < text.size();) {
    wchar_t wc = 0;
    std::size_t len = std::mbrtowc(&wc, text.data() + i, text.size() - i, &in);
    if (len == 0 || len == static_cast<std::size_t>(-1) || len == static_cast<std::size_t>(-2)) {
      // Not a character in this locale: keep the byte.
      char c = text[i];
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
      in = {};
      ++i;
      continue;
    }
    std::size_t outLen = std::wcrtomb(buf, static_cast<wchar_t>(std::towupper(wc)), &st);
    if (outLen == static_cast<std::size_t>(-1))
      out.append(text.data() + i, len);
    else
      out.append(buf, outLen);
    i += len;
  }
  return out;
}

std::string CScanEngine::ExtensionOf(const std::string& path, std::int32_t firstDot) {
  // The extension belongs to the file's name: a '.' in a folder's name (v1.2/)
  // does not start one.
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::int32_t dot = FindLastChar(name, '.');
  return UpperCase(dot >= firstDot ? std::string_view(name).substr(dot + 1) : std::string_view());
}

bool CScanEngine::PassesExtensionFilter(const std::string& path) {
  const std::string ext = ExtensionOf(path, 0);

  auto matches = [&ext](const std::string& entry) {
    return ext.empty() ? entry == kNoExtension : entry == ext;
  };
  if (m_nHowSh == kHowShExclude) {
    if (std::any_of(m_nList.begin(), m_nList.end(), matches)) return false;
  } else {
    if (std::none_of(m_yList.begin(), m_yList.end(), matches)) return false;
  }
  return !(ext == "DLL" || ext == "EXE" || ext == "BMP" || ext == "AVI");
}
