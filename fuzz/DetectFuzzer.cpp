// Feeds arbitrary bytes to the detection, as if they were the first bytes of a
// file, checks what must hold for every input, and that the engine's searches
// find exactly what the plain walk over every position finds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/FindingKinds.h"
#include "engine/ScanEngine.h"
#include "tests/engine/ReferenceWalk.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CScanEngine engine;
  engine.m_bSkipBinary = false;  // the detection alone, as the plain walk does it
  CResultList results;
  engine.DetectInBuffer("/fuzz/input.txt", {data, size}, &results);

  std::vector<ReferenceFinding> found;
  for (const CResultRecord& r : results) found.push_back({r.m_nKind, r.m_nOffset});
  Check(found == ReferenceWalk(data, size));

  const std::size_t n = std::min<std::size_t>(size, CScanEngine::kBytesRead);
  const bool wide = std::memchr(data, 0, n) != nullptr;
  Check(results.size() <= 2);
  int lastOffset = -1;
  std::vector<std::int32_t> kinds;  // of the findings so far
  auto hasKind = [&kinds](std::int32_t kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  for (const CResultRecord& r : results) {
    Check(r.m_strFile == "/fuzz/input.txt");
    Check(r.m_nOffset > lastOffset && static_cast<std::size_t>(r.m_nOffset) < n);
    lastOffset = r.m_nOffset;
    // Each kind at most once.
    const FindingKind* kind = FindFindingKind(r.m_nKind);
    Check(kind != nullptr && !hasKind(r.m_nKind));
    // A head is searched for Shift_JIS or for EUC-JP, never both.
    Check(r.m_nKind != CResultRecord::kKindEucJp || !hasKind(CResultRecord::kKindShiftJis));
    Check(r.m_nKind != CResultRecord::kKindShiftJis || !hasKind(CResultRecord::kKindEucJp));
    kinds.push_back(r.m_nKind);
    // A wide buffer only has UTF-16 findings; a buffer without a zero byte has
    // one only when it is short, of even length and has no other finding.
    if (wide) Check(r.m_nKind == CResultRecord::kKindUtf16Le);
    if (!wide && r.m_nKind == CResultRecord::kKindUtf16Le) Check(n <= 1024 && n % 2 == 0 && results.size() == 1);
    // The tag of its kind (at most 12 bytes), then an excerpt of at most 100 bytes.
    const std::string tag = kind->Tag(r.m_nOffset);
    Check(tag.size() <= 12 && r.m_strLabel.compare(0, tag.size(), tag) == 0);
    Check(r.m_strLabel.size() <= 12 + CScanEngine::kExcerptLength);
    Check(r.m_strLabel.find('\0') == std::string::npos);
  }
  return 0;
}
