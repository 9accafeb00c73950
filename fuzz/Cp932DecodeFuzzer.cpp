// Code page 932 and UTF-16 conversions on arbitrary bytes: the display decoding
// must always give valid UTF-8, the UTF-16 conversions must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = cp932::ToUtf8(bytes);
  Check(utf8::IsValid(text));
  Check(utf8::IsValid(utf8::Visible(bytes)));
  Check(utf8::IsValid(utf8::Sanitize(bytes)));

  const std::string excerpt = cp932::Utf16LeToCp932(data, size, 100);
  Check(excerpt.size() <= 100);
  Check(utf8::IsValid(cp932::ToUtf8(excerpt)));

  // The probe may read up to 2 * room + 2 bytes or to the first zero unit:
  // give it exactly the input followed by one zero unit.
  std::vector<unsigned char> padded(data, data + size);
  if (padded.size() % 2) padded.push_back(0);
  padded.push_back(0);
  padded.push_back(0);
  const int probe = cp932::Utf16ProbeLength(padded.data(), 8);
  Check(probe >= -1 && probe <= 8);
  return 0;
}
