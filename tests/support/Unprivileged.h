#pragma once
// Runs a check as a user that file permissions apply to.

#include <functional>
#include <optional>
#include <string>

#include "tests/support/TempTree.h"

// Permissions do not hold back root. When the tests run as root, `body` runs
// in a child process that gives `tree` to the user "nobody" and becomes that
// user; otherwise it runs here. Returns what `body` returns (an exit status, so
// 0..255), or nullopt with `why` set when no unprivileged user can be had.
std::optional<int> RunUnprivileged(const TempTree& tree, const std::function<int()>& body,
                                   std::string* why);
