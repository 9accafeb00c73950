// Settings files, whatever they hold: reading never crashes or hangs, what is
// written back reads the same (every key, every value's meaning) and is
// written the same again, and any bytes stored as a value or used as a name
// read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "settings/IniDocument.h"
#include "settings/IniText.h"

namespace {

using Meaning = std::tuple<std::string, std::string, ini::Value::Kind, std::string>;

std::vector<Meaning> Meanings(const CIniDocument& document) {
  std::vector<Meaning> meanings;
  document.ForEach([&](const std::string& section, const std::string& key, const std::string& text) {
    const ini::Value value = ini::ReadValue(text);
    meanings.emplace_back(section, key, value.kind, value.text);
  });
  return meanings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CIniDocument document = CIniDocument::Parse(bytes);
  const std::string written = document.Serialize();
  const CIniDocument reread = CIniDocument::Parse(written);
  if (Meanings(reread) != Meanings(document)) __builtin_trap();
  if (reread.Serialize() != written) __builtin_trap();

  // The input as a value, in a section named by its first bytes, added after
  // whatever the file ended with.
  const std::string section(bytes.substr(0, 12));
  CIniDocument changed = reread;
  changed.Set(section, "key", ini::WriteValue(bytes));
  const CIniDocument after = CIniDocument::Parse(changed.Serialize());
  const std::string* text = after.Find(section, "key");
  if (!text) __builtin_trap();
  const ini::Value value = ini::ReadValue(*text);
  if (value.kind != ini::Value::kText || value.text != bytes) __builtin_trap();

  if (ini::ReadKey(ini::WriteKey(bytes)) != bytes) __builtin_trap();
  return 0;
}
