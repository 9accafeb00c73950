// Feeds arbitrary bytes to the detection, as if they were the first bytes of a
// file, checks what must hold for every input, and that the engine's searches
// find exactly what the plain walk over every position finds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
  int kinds = 0;
  for (const CResultRecord& r : results) {
    Check(r.m_strFile == "/fuzz/input.txt");
    Check(r.m_nOffset > lastOffset && static_cast<std::size_t>(r.m_nOffset) < n);
    lastOffset = r.m_nOffset;
    // Each kind at most once; a wide buffer only has UTF-16 findings.
    const int bit = r.m_nKind == CResultRecord::kKindShiftJis ? 1
                    : r.m_nKind == CResultRecord::kKindUnicode ? 2
                    : r.m_nKind == CResultRecord::kKindJis     ? 4
                    : r.m_nKind == CResultRecord::kKindEucJp   ? 8
                                                               : 0;
    Check(bit != 0 && (kinds & bit) == 0);
    // A head is searched for Shift_JIS or for EUC-JP, never both.
    Check((kinds & 1) == 0 || bit != 8);
    Check((kinds & 8) == 0 || bit != 1);
    kinds |= bit;
    Check(wide == (r.m_nKind == CResultRecord::kKindUnicode));
    // A tag of at most 12 bytes, then an excerpt of at most 100 bytes.
    Check(r.m_strLabel.size() <= 12 + CScanEngine::kExcerptLength);
    Check(r.m_strLabel.find('\0') == std::string::npos);
  }
  return 0;
}
