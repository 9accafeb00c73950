#pragma once
// Editing the extension lists of the options: adding an entry as the user
// types it into the entry box.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The entry box passes at most this many bytes.
constexpr std::size_t kEntryBoxBytes = 19;

// At most `limit` bytes of UTF-8 text, cut before a character that would not
// fit whole, so that no half character reaches a list.
std::string CutAtCharacter(std::string_view text, std::size_t limit);

// The list after adding `text`: upper-cased, at the top, no other entry equal
// to it (byte for byte), at most `slots` entries, empty ones dropped; an
// empty text changes nothing.
std::vector<std::string> AddExtensionEntry(const std::vector<std::string>& entries,
                                           std::string_view text, std::size_t slots = 10);
