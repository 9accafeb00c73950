#include "desktop/ProgramLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The first executable `name` in PATH's folders (an empty entry is the
// current folder); empty when there is none.
std::string FindOnPath(const std::string& name) {
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(':', start);
    const std::string_view folder = std::string_view(path).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate;
    candidate.reserve(folder.size() + name.size() + 2);
    candidate.append(folder.empty() ? std::string_view(".") : folder).append("/").append(name);
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  const std::string path = program.find('/') != std::string::npos ? program : FindOnPath(program);
  if (path.empty() || !IsExecutableFile(path)) return false;
  // Everything the children need is made before the fork: between fork and
  // exec only async-signal-safe calls are made.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return false;

  // Detached by a double fork: the program's parent ends at once and is
  // reaped here, so no zombie is left; the program itself is adopted by init.
  // The pipe closes when exec succeeds, or carries exec's error.
  const pid_t child = fork();
  if (child < 0) {
    close(errorPipe[0]);
    close(errorPipe[1]);
    return false;
  }
  if (child == 0) {
    close(errorPipe[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execv(path.c_str(), argv.data());
      const int error = errno;
      (void)!write(errorPipe[1], &error, sizeof error);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  close(errorPipe[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  do n = read(errorPipe[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  close(errorPipe[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}
