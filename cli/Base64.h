#pragma once
#include <string>
#include <string_view>

// Standard base64 (RFC 4648 alphabet, '=' padding) of arbitrary bytes. Used to
// hand over file names whose bytes are not UTF-8 without losing any of them.
std::string Base64Encode(std::string_view bytes);
