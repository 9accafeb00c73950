#pragma once
// How a path is shown to the user (trees, captions, the status bar, message
// boxes, sokuro-scan's text): each name between slashes as it is when it is
// UTF-8; else, when all of it is code page 932, decoded as such, since folders
// and files from Windows disks and archives are often named in Shift_JIS;
// else with U+FFFD for the bytes that are neither. Control characters are
// made visible (utf8::Visible), so that a name stays on one line. The bytes
// themselves are what every file operation uses; this is for the eye only.

#include <string>
#include <string_view>

std::string ShownPath(std::string_view bytes);
