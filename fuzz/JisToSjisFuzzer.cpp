// JIS to Shift-JIS on arbitrary text, in both start modes, into a destination
// of exactly the promised size, so that AddressSanitizer sees any overrun.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/ScanEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CScanEngine engine;
  // The source is zero-terminated text: everything after a zero byte is unseen.
  auto source = std::make_unique<unsigned char[]>(size + 1);
  std::memcpy(source.get(), data, size);
  source[size] = 0;
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(source.get()));
  for (int startTwoByte : {0, 1}) {
    auto dest = std::make_unique<unsigned char[]>(length + 1);
    const std::int32_t written = engine.JisToSjis(dest.get(), source.get(), startTwoByte);
    if (written < 0 || static_cast<std::size_t>(written) > length || dest[written] != 0)
      __builtin_trap();
  }
  return 0;
}
