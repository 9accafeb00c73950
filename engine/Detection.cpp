// The kanji-code detection: where Shift-JIS, JIS, UTF-16LE and EUC-JP text
// first occur in the first bytes of a file.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "engine/AheadItem.h"
#include "engine/BinaryFormat.h"
#include "engine/CodeSearch.h"
#include "engine/FindingKinds.h"
#include "engine/HeadChecks.h"
#include "engine/ScanEngine.h"
#include "platform/Cp932.h"
#include "platform/EucJp.h"
#include "platform/FileHead.h"

namespace {

using codesearch::kSearchPadding;

// The longest file without a zero byte that is also read as UTF-16 (bytes).
constexpr int kShortUtf16Line = 1024;

// The label's tag of a finding of kind `kind` at `offset`.
std::string Tag(std::int32_t kind, int offset) { return FindingKindOrShiftJis(kind).Tag(offset); }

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
  DetectHead(path, buffer.data(), static_cast<int>(n), results);
}

void CScanEngine::DetectInBuffer(const std::string& path, std::span<const unsigned char> bytes,
                                 CResultList* results) {
  std::array<unsigned char, kBytesRead + kSearchPadding> buffer;
  std::size_t n = std::min<std::size_t>(bytes.size(), kBytesRead);
  std::copy_n(bytes.data(), n, buffer.data());
  std::memset(buffer.data() + n, 0, kSearchPadding);
  DetectHead(path, buffer.data(), static_cast<int>(n), results);
}

// Whether a file of text is of a binary format is asked only of a file that
// gave a finding: the signatures cost a little, and a file without findings is
// the same either way. Its findings are then taken back: the file counts as
// one the filter left out, not as an unreadable one. A head with a zero byte
// is asked first: most are binary files, and the UTF-16 search, which weighs
// every run it meets there, costs more than the signatures.
void CScanEngine::DetectHead(const std::string& path, const unsigned char* b, int n,
                             CResultList* results) {
  const bool wide = std::memchr(b, 0, static_cast<std::size_t>(n)) != nullptr;
  if (m_bSkipBinary && wide && binaryformat::IdentifyBinaryFormat(b, n)) return;
  const std::size_t before = results->size();
  DetectPadded(path, b, n, wide, results);
  if (!m_bSkipBinary || results->size() == before) return;
  if (binaryformat::IdentifyBinaryFormat(b, n)) {
    // From the end: the list holds every finding of the scan so far.
    auto first = results->end();
    std::advance(first, -static_cast<std::ptrdiff_t>(results->size() - before));
    results->erase(first, results->end());
  }
}

// Each test reports only its first position, so each is a search of its own;
// the findings are appended in the order of their offsets, as a single walk
// over the positions running all tests would find them.
//
// Text without a zero byte is Shift_JIS, EUC-JP or JIS; here UTF-8 is the
// text encoding and EUC-JP the legacy one, and both fit the Shift_JIS byte
// classes by accident. So a head that is UTF-8 text (a few broken characters
// allowed) gets no Shift_JIS search, runs inside UTF-8 stretches are not
// reported, and a head that is EUC-JP text is searched for EUC-JP text first.
// Real Shift_JIS text practically always holds bytes 0x81-0x9F outside
// 0x8E/0x8F (kana, punctuation, the common kanji), which EUC-JP never has, so
// its heads are not EUC-JP text. Every search reports only runs of Japanese
// text (JapaneseText.h): other languages' legacy text fits the byte classes
// as well, and so does half-width katakana Shift_JIS read as EUC-JP.
void CScanEngine::DetectPadded(const std::string& path, const unsigned char* b, int n, bool wide,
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
  auto appendText = [&](std::int32_t kind, int i) {
    const int len = copyExcerpt(i);
    if (kind == CResultRecord::kKindShiftJis) {
      // Text without zero bytes: the excerpt is the whole copy, unconverted.
      append(kind, i, Tag(kind, i) + reinterpret_cast<char*>(excerpt));
    } else {
      append(kind, i,
             Tag(kind, i) +
                 eucjp::ToCp932(excerpt, static_cast<std::size_t>(len), kExcerptLength));
    }
  };
  auto appendJis = [&](int i) {
    copyExcerpt(i);
    JisToSjis(converted, excerpt, 0);
    append(CResultRecord::kKindJis, i,
           Tag(CResultRecord::kKindJis, i) + reinterpret_cast<char*>(converted));
  };

  auto appendUnicode = [&](int u) {
    const int len = copyExcerpt(u);
    append(CResultRecord::kKindUtf16Le, u,
           Tag(CResultRecord::kKindUtf16Le, u) +
               cp932::Utf16LeToCp932(excerpt, static_cast<std::size_t>(len), kExcerptLength));
  };

  // Text with a zero byte is taken to be UTF-16.
  if (wide) {
    const int u = codesearch::FindUnicodeText(b, n);
    if (u >= 0) appendUnicode(u);
    return;
  }
  int s = -1;
  std::int32_t kind = CResultRecord::kKindShiftJis;
  if (codesearch::HasHighByte(b, n)) {
    if (codesearch::IsEucJpHead(b, n)) {
      kind = CResultRecord::kKindEucJp;
      s = codesearch::FindEucJpText(b, n);
    }
    if (s < 0 && !codesearch::IsUtf8Head(b, n) && !codesearch::IsMostlyUtf8Head(b, n)) {
      kind = CResultRecord::kKindShiftJis;
      s = codesearch::FindShiftJisText(b, n);
    }
  }
  const int j = codesearch::FindJisEscape(b, n);
  if (s < 0 && j < 0 && n <= kShortUtf16Line && n % 2 == 0 && codesearch::HasHighByte(b, n)) {
    // One line of UTF-16 Japanese text without ASCII and without a line end
    // (a title, a name) has no zero byte. Such a short file that is no 8-bit
    // Japanese text is read as UTF-16 too; whether it is Japanese text then
    // decides, as for any UTF-16 run.
    const int u = codesearch::FindUnicodeText(b, n);
    if (u >= 0) appendUnicode(u);
    return;
  }
  if (s >= 0 && (j < 0 || s < j)) {
    appendText(kind, s);
    if (j >= 0) appendJis(j);
  } else if (j >= 0) {
    appendJis(j);
    if (s >= 0) appendText(kind, s);
  }
}
