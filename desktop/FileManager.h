#pragma once
// The desktop's file manager, opened on a folder.

#include <string>

// Opens `folder` (an absolute path, bytes as the file system has them) with
// the desktop's default application for folders through xdg-open, started
// without a shell and not waited for. The folder is xdg-open's one argument:
// the path itself, or a file URL when the path is not valid UTF-8 (a URL
// carries any bytes). False when xdg-open cannot be found or started.
bool OpenFolderInFileManager(const std::string& folder);
