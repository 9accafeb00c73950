/*
 * Runs a callback directly when not root, and otherwise in a forked child that hands over the
 * tree, drops its privileges and reports back solely through its exit status.
 */
#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::optional<int> RunUnprivileged(const TempTree& tree, const std::function<int()>& body,
                                   std::string* why) {
  if (geteuid() != 0) return body();
  constexpr uid_t kNobody = 65534;
  // Reserved exit statuses: a body returning 90 or 91 in the child would be taken for a setup
  // failure.
  constexpr int kCannotSwitch = 90, kCannotReachTree = 91;
  const pid_t pid = fork();
  if (pid < 0) {
    *why = "fork failed";
    return std::nullopt;
  }
  if (pid == 0) {
    std::error_code ec;
    // lchown changes a symlink itself, leaving its target's owner alone.
    lchown(tree.Root().c_str(), kNobody, kNobody);
    for (auto it = fs::recursive_directory_iterator(tree.Root(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
      lchown(it->path().c_str(), kNobody, kNobody);
    // The user ID goes last, since without root the groups could no longer be changed.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
      _exit(kCannotSwitch);
    if (access(tree.Root().c_str(), W_OK | X_OK) != 0) _exit(kCannotReachTree);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    *why = "the unprivileged child did not end normally";
    return std::nullopt;
  }
  if (WEXITSTATUS(status) == kCannotSwitch) {
    *why = "running as root and cannot switch to an unprivileged user";
    return std::nullopt;
  }
  if (WEXITSTATUS(status) == kCannotReachTree) {
    *why = "an unprivileged user cannot reach the temporary folder " + tree.Root();
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}
