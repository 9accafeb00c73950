#include "engine/ScanEngine.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "engine/SokuroJDoc.h"
#include "platform/Cp932.h"
#include "platform/DirReader.h"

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
}

void CScanEngine::AddDocument(CDocument* document) {
  if (std::find(m_documents.begin(), m_documents.end(), document) == m_documents.end())
    m_documents.push_back(document);
}

void CScanEngine::RemoveDocument(CDocument* document) {
  std::erase(m_documents, document);
}

void CScanEngine::PumpScans() {
  if (m_bPumpBusy) return;
  m_bPumpBusy = 1;
  std::string current;
  // By index: a view told of a file may close a document.
  for (std::size_t k = 0; k < m_documents.size(); ++k) {
    auto* doc = dynamic_cast<CSokuroJDoc*>(m_documents[k]);
    if (!doc || doc->m_scanQueue.empty()) continue;
    // Taken off the queue before it is handled, so that whatever a view does
    // on the file's hint (even a new scan) finds a consistent queue.
    CDirEntry entry = std::move(doc->m_scanQueue.front());
    doc->m_scanQueue.pop_front();
    current = entry.m_strPath;
    if (!entry.IsFolder()) {
      DetectCodes(entry.m_strPath, &doc->m_scanResults);
      doc->OnFileScanned();
    } else if (doc->m_bSubfolders) {
      ListFolder(entry.m_strPath, doc->m_scanQueue);
    }
  }
  m_strCurrentFile = std::move(current);
  m_bPumpBusy = 0;
}

void CScanEngine::PumpScansFor(std::chrono::steady_clock::duration budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  do {
    PumpScans();
  } while (!m_bPumpBusy && HasQueuedEntries() && std::chrono::steady_clock::now() < deadline);
}

bool CScanEngine::HasQueuedEntries() const {
  return std::any_of(m_documents.begin(), m_documents.end(), [](CDocument* document) {
    auto* doc = dynamic_cast<CSokuroJDoc*>(document);
    return doc && !doc->m_scanQueue.empty();
  });
}

void CScanEngine::OnUnreadable(const std::string&, int) {}

ListResult CScanEngine::ListFolder(const std::string& folder, CScanQueue& queue) {
  CDirReader dir;
  if (!dir.Open(folder)) {
    OnUnreadable(folder, dir.Error());
    return ListResult::kUnreadable;
  }
  const std::string fileSystem = dir.FileSystemType();
  if (!queue.AdmitFolder(dir.Identity(), fileSystem)) return ListResult::kSkipped;
  // Links in a pseudo file system that lead out of it (/proc/PID/root, cwd,
  // exe, fd/N) are not followed: a scan of /proc stays in /proc.
  const bool pseudo = IsPseudoFileSystem(fileSystem);
  CDirReader::Entry e;
  while (dir.Next(e)) {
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
