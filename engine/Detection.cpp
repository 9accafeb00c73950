// The kanji-code detection: where Shift-JIS, JIS and UTF-16LE text first occur
// in the first bytes of a file.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/AheadItem.h"
#include "engine/CodeSearch.h"
#include "engine/ScanEngine.h"
#include "platform/Cp932.h"
#include "platform/FileHead.h"

namespace {

using codesearch::kSearchPadding;

std::string Tag(const char* format, int offset) {
  char tag[32];
  std::snprintf(tag, sizeof tag, format, offset);
  return tag;
}

}  // namespace

void CScanEngine::DetectCodes(const std::string& path, CResultList* results) {
  if (!PassesExtensionFilter(path)) return;
  std::array<unsigned char, kBytesRead + kSearchPadding> buffer;
  int error = 0;
  long n = 0;
  if (m_pTaken && m_pTaken->GetKind() == CAheadItem::Kind::kHead && m_pTaken->Path() == path &&
      m_pTaken->Done()) {
    // Read ahead by a reader thread.
    n = m_pTaken->m_nRead;
    error = m_pTaken->m_nError;
    std::copy(m_pTaken->m_head.begin(), m_pTaken->m_head.end(), buffer.begin());
  } else {
    n = ReadFileHead(path, buffer.data(), kBytesRead, &error);
  }
  if (n < 0 && error) OnUnreadable(path, error);
  if (n <= 0) return;
  std::memset(buffer.data() + n, 0, kSearchPadding);
  DetectPadded(path, buffer.data(), static_cast<int>(n), results);
}

void CScanEngine::DetectInBuffer(const std::string& path, std::span<const unsigned char> bytes,
                                 CResultList* results) {
  std::array<unsigned char, kBytesRead + kSearchPadding> buffer;
  std::size_t n = std::min<std::size_t>(bytes.size(), kBytesRead);
  std::copy_n(bytes.data(), n, buffer.data());
  std::memset(buffer.data() + n, 0, kSearchPadding);
  DetectPadded(path, buffer.data(), static_cast<int>(n), results);
}

// Each of the three tests reports only its first position, so each is a
// search of its own; the findings are appended in the order of their offsets,
// as a single walk over the positions running all three tests would find them.
void CScanEngine::DetectPadded(const std::string& path, const unsigned char* b, int n,
                               CResultList* results) {
  unsigned char excerpt[kExcerptLength + 2];
  unsigned char converted[kExcerptLength + 2];

  auto append = [&](std::int32_t kind, int offset, std::string label) {
    CResultRecord& r = results->emplace_back();
    r.m_strFile = path;
    r.m_strLabel = std::move(label);
    r.m_nOffset = offset;
    r.m_nKind = kind;
  };
  // Excerpts never reach beyond the n bytes read.
  auto copyExcerpt = [&](int offset) {
    const int len = std::min(kExcerptLength, n - offset);
    CopyBytes(excerpt, b + offset, len);
    return len;
  };
  auto appendShiftJis = [&](int i) {
    // Text without zero bytes: the excerpt is the whole copy, unconverted.
    copyExcerpt(i);
    append(CResultRecord::kKindShiftJis, i, Tag("S %d:", i) + reinterpret_cast<char*>(excerpt));
  };
  auto appendJis = [&](int i) {
    copyExcerpt(i);
    JisToSjis(converted, excerpt, 0);
    append(CResultRecord::kKindJis, i, Tag("J:%d:", i) + reinterpret_cast<char*>(converted));
  };

  // Text with a zero byte is taken to be UTF-16, text without one Shift-JIS or JIS.
  if (std::memchr(b, 0, static_cast<std::size_t>(n))) {
    const int u = codesearch::FindUnicodeText(b, n);
    if (u < 0) return;
    const int len = copyExcerpt(u);
    append(CResultRecord::kKindUnicode, u,
           Tag("U:%d:", u) +
               cp932::Utf16LeToCp932(excerpt, static_cast<std::size_t>(len), kExcerptLength));
    return;
  }
  const int s = codesearch::FindShiftJisRun(b, n);
  const int j = codesearch::FindJisEscape(b, n);
  if (s >= 0 && (j < 0 || s < j)) {
    appendShiftJis(s);
    if (j >= 0) appendJis(j);
  } else if (j >= 0) {
    appendJis(j);
    if (s >= 0) appendShiftJis(s);
  }
}
