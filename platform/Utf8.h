#pragma once
// Small helpers for UTF-8 text met in file names and for showing text on one line.

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Appends the UTF-8 form of one code point (not a surrogate, at most U+10FFFF).
void Append(std::string& out, char32_t codePoint);

// Length of the well-formed sequence starting at s[i] (Unicode Table 3-7),
// with its code point in `cp`; 0 when the bytes there do not form one.
std::size_t Decode(std::string_view s, std::size_t i, char32_t& cp);

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValid(std::string_view s);

// Replaces every byte that is not part of a well-formed UTF-8 sequence with U+FFFD.
std::string Sanitize(std::string_view s);

// Valid UTF-8 with control characters made visible, so the text stays on one
// line: C0 controls and DEL in caret notation ("^J" for a line feed, "^?" for DEL),
// C1 controls and U+2028/U+2029 become U+FFFD. Invalid bytes become U+FFFD.
std::string Visible(std::string_view s);

}  // namespace utf8
