#pragma once
// Runs a short Python program for a test that checks against Python's own
// codecs (its EUC-JP decoder, say).

#include <optional>
#include <string>
#include <vector>

// Runs `python3 -c program` with `args` (each quoted with single quotes, so
// none may hold one); its standard output, or nullopt when it failed.
std::optional<std::string> RunPython(const std::string& program, const std::vector<std::string>& args);
