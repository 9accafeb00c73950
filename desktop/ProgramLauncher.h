#pragma once
// Starting outside programs: never through a shell. The program gets its
// arguments one by one, each as its own bytes (a file name that is not valid
// UTF-8 arrives as it is on disk), and is not waited for.

#include <string>
#include <vector>

// Looks `program` up along PATH (unless it holds a '/') and starts it detached
// with `arguments`. False when it cannot be found or started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
