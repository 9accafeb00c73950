/*
 * Builds the most-recent-first extension list and shortens UTF-8 text without splitting a
 * character.
 */
#include "engine/ExtensionEntries.h"

#include "engine/ScanEngine.h"

std::string CutAtCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // With limit 4 and "ab" plus a three-byte character, end moves from 4 back to 2, leaving "ab".
  std::size_t end = limit;
  // Back over continuation bytes to the start of the character that is cut.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

std::vector<std::string> AddExtensionEntry(const std::vector<std::string>& entries,
                                           std::string_view text, std::size_t slots) {
  std::vector<std::string> places;
  for (std::size_t i = 0; i < entries.size() && i < slots; ++i)
    if (!entries[i].empty()) places.push_back(entries[i]);
  if (text.empty()) return places;
  const std::string entry = CScanEngine::UpperCase(text);
  std::vector<std::string> result{entry};
  for (const std::string& place : places) {
    // Skipping the equal entry moves it to the top instead of listing it twice, and uses up no
    // slot.
    if (place == entry) continue;
    if (result.size() == slots) break;
    result.push_back(place);
  }
  return result;
}
