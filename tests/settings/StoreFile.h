#pragma once
// Helpers for looking at a settings file on disk.

#include <string>

// The file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string& path);

// QSettings shares one parsed copy of a file among all its objects in a
// process and parses the file again only when its size or time stamp changed.
// Moving the time stamp makes the next CSettings on `path` read what is really
// on disk, not the copy the previous one left behind.
void ForgetParsedCopy(const std::string& path);
