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
    // Its data has not come: the document's turn passes, the entry stays.
    if (m_pReadAhead && !ReadAheadFor(*doc)) continue;
    // Taken off the queue before it is handled, so that whatever a view does
    // on the file's hint (even a new scan) finds a consistent queue.
    CDirEntry entry = std::move(doc->m_scanQueue.front());
    doc->m_scanQueue.pop_front();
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
      kBytesRead);
  m_pReadAhead->Submit(lane, entry.m_pAhead);
}

bool CScanEngine::ReadAheadFor(CSokuroJDoc& doc) {
  CScanQueue& queue = doc.m_scanQueue;
  // The filter and the subfolder switch as they stand now decide what is
  // read; they are asked again when the entry is taken, since either may
  // change in between.
  const std::size_t ahead = std::min(queue.size(), m_nAheadWindow);
  for (std::size_t i = 0; i < ahead; ++i) {
    CDirEntry& entry = queue.at(i);
    if (entry.m_bAheadLooked) continue;
    entry.m_bAheadLooked = true;
    if (NeedsData(doc, entry)) AskFor(doc, entry);
  }
  CDirEntry& head = queue.front();
  // A file the filter now turns away is dropped, read or not.
  if (!NeedsData(doc, head)) return true;
  if (!head.m_pAhead) AskFor(doc, head);  // not wanted when it was looked at
  if (head.m_pAhead->Done()) return true;
  if (m_bStepsWait) {
    // No reader has started on it (on a local disk the readers may lag
    // behind the pump): read it here rather than wait for one to come.
    CReadAhead::Lane* lane = queue.ReadLane().get();
    if (lane && m_pReadAhead->TakeBack(*lane, *head.m_pAhead)) {
      head.m_pAhead->Fill();
      head.m_pAhead->MarkDone();
    } else {
      m_pReadAhead->Wait(*head.m_pAhead);
    }
    return true;
  }
  return false;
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
  return std::any_of(m_documents.begin(), m_documents.end(), [this](CDocument* document) {
    auto* doc = dynamic_cast<CSokuroJDoc*>(document);
    if (!doc || doc->m_scanQueue.empty()) return false;
    const CAheadItem* item = doc->m_scanQueue.front().m_pAhead.get();
    return !m_pReadAhead || !item || item->Done();
  });
}

void CScanEngine::OnUnreadable(const std::string&, int) {}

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
