// The kanji-code detection: where Shift-JIS, JIS and UTF-16LE text first occur
// in the first bytes of a file.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/ScanEngine.h"
#include "platform/Cp932.h"
#include "platform/FileHead.h"

namespace {

// Zero bytes after the n bytes read. Every test looks at most 2 * 8 + 2 bytes
// ahead of its position, and bytes at or beyond n must count as zero.
constexpr int kPadding = 32;
constexpr int kRunLength = 8;    // four double-byte characters
constexpr int kProbeRoom = 8;    // bytes of code page 932 the probe may write
constexpr int kProbeNeeded = 7;  // more than 6 of them must come

bool IsShiftJisRun(const unsigned char* p) {
  for (int k = 0; k < kRunLength; k += 2)
    if (!cp932::IsLeadByte(p[k]) || !cp932::IsTrailByte(p[k + 1])) return false;
  return true;
}

bool IsJisEscape(const unsigned char* p) { return p[0] == 0x1B && p[1] == '$' && p[2] == 'B'; }

bool IsUnicodeText(const unsigned char* p) {
  return p[0] && p[1] && p[2] && p[0] != p[1] &&
         cp932::Utf16ProbeLength(p, kProbeRoom) >= kProbeNeeded;
}

std::string Tag(const char* format, int offset) {
  char tag[32];
  std::snprintf(tag, sizeof tag, format, offset);
  return tag;
}

}  // namespace

void CScanEngine::DetectCodes(const std::string& path, CResultList* results) {
  if (!PassesExtensionFilter(path)) return;
  std::array<unsigned char, kBytesRead + kPadding> buffer;
  long n = ReadFileHead(path, buffer.data(), kBytesRead);
  if (n <= 0) return;
  std::memset(buffer.data() + n, 0, kPadding);
  DetectPadded(path, buffer.data(), static_cast<int>(n), results);
}

void CScanEngine::DetectInBuffer(const std::string& path, std::span<const unsigned char> bytes,
                                 CResultList* results) {
  std::array<unsigned char, kBytesRead + kPadding> buffer{};
  std::size_t n = std::min<std::size_t>(bytes.size(), kBytesRead);
  std::copy_n(bytes.data(), n, buffer.data());
  DetectPadded(path, buffer.data(), static_cast<int>(n), results);
}

void CScanEngine::DetectPadded(const std::string& path, const unsigned char* b, int n,
                               CResultList* results) {
  // Text with a zero byte is taken to be UTF-16, text without one Shift-JIS or JIS.
  const bool wide = std::memchr(b, 0, static_cast<std::size_t>(n)) != nullptr;
  bool foundSjis = false, foundJis = false;
  unsigned char excerpt[kExcerptLength + 2];
  unsigned char converted[kExcerptLength + 2];

  auto append = [&](std::int32_t kind, int offset, std::string label) {
    CResultRecord& r = results->emplace_back();
    r.m_strFile = path;
    r.m_strLabel = std::move(label);
    r.m_nOffset = offset;
    r.m_nKind = kind;
  };

  // Each test fires at most once per file; the walk ends early once every test
  // that can still fire has fired, which finds exactly what a full walk finds.
  for (int i = 0; i < n; ++i) {
    const int len = std::min(kExcerptLength, n - i);
    if (!wide) {
      if (!foundSjis && IsShiftJisRun(b + i)) {
        foundSjis = true;
        // The run holds no zero byte, so the excerpt is the whole copy.
        CopyBytes(excerpt, b + i, len);
        append(CResultRecord::kKindShiftJis, i,
               Tag("S %d:", i) + reinterpret_cast<const char*>(excerpt));
      }
      if (!foundJis && IsJisEscape(b + i)) {
        foundJis = true;
        CopyBytes(excerpt, b + i, len);
        JisToSjis(converted, excerpt, 0);
        append(CResultRecord::kKindJis, i,
               Tag("J:%d:", i) + reinterpret_cast<const char*>(converted));
      }
      if (foundSjis && foundJis) break;
    } else if (IsUnicodeText(b + i)) {
      CopyBytes(excerpt, b + i, len);
      append(CResultRecord::kKindUnicode, i,
             Tag("U:%d:", i) + cp932::Utf16LeToCp932(excerpt, static_cast<std::size_t>(len),
                                                     kExcerptLength));
      break;
    }
  }
}
