#include "platform/ShownPath.h"

#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string ShownName(std::string_view name) {
  if (utf8::IsValid(name)) return std::string(name);
  // A name in code page 932 decodes without a replacement character; one in
  // another encoding (Latin-1, EUC-JP) almost never does.
  std::string decoded = cp932::ToUtf8(name);
  if (decoded.find(kReplacement) == std::string::npos) return decoded;
  return utf8::Sanitize(name);
}

}  // namespace

std::string ShownPath(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size() + bytes.size() / 4);
  std::size_t start = 0;
  while (start <= bytes.size()) {
    const std::size_t slash = bytes.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? bytes.size() : slash;
    shown += ShownName(bytes.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    shown += '/';
    start = slash + 1;
  }
  return utf8::Visible(shown);
}
