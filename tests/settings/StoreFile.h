#pragma once
// Helpers for looking at a settings file on disk.

#include <string>

// The file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string& path);
