/*
 * Starts the scan program as a child process and hands back its exit code and output. Arguments
 * and environment are laid out before the fork, so the child just rewires its descriptors and
 * calls execve. A plain run collects stdout and stderr in temporary files and reads them once the
 * child has ended; a terminal run has to drain the pseudo-terminal while the child is still
 * writing. Both get their exit code from the same wait, and the raw terminal bytes can then be
 * replayed into the text left on the screen.
 */
#include "tests/cli/ScanProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "tests/support/TempTree.h"

namespace {

// The pointers borrow the strings in args, which must outlive the result. The closing null is what
// execve needs to find the end.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(SOKURO_SCAN_BIN));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The test's environment with HOME and XDG_CONFIG_HOME replaced; built before
// fork, so that the child only has to call execve.
class Environment {
 public:
  explicit Environment(const std::string& home) {
    for (char** e = environ; *e; ++e) {
      std::string_view entry(*e);
      if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_CONFIG_HOME="))
        m_entries.emplace_back(entry);
    }
    // The home folder ends with '/': "/tmp/h/" gives HOME=/tmp/h and
    // XDG_CONFIG_HOME=/tmp/h/.config.
    m_entries.push_back("HOME=" + home.substr(0, home.size() - 1));
    m_entries.push_back("XDG_CONFIG_HOME=" + home + ".config");
    // Pointers are taken only once all entries are in place; a later push_back could move the
    // strings and leave them dangling.
    for (std::string& entry : m_entries) m_envp.push_back(entry.data());
    m_envp.push_back(nullptr);
  }
  char** Envp() { return m_envp.data(); }

 private:
  std::vector<std::string> m_entries;
  std::vector<char*> m_envp;
};

int ExitCode(pid_t pid) {
  int status = 0;
  // A signal to the test can interrupt the wait; without the retry the child would be left
  // unreaped.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by SIGKILL (9) reports 137, as a shell would.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::string ReadAll(std::FILE* file) {
  std::string text;
  // The child wrote through a duplicate of this descriptor, so the shared file offset stands at
  // the end of its output.
  std::rewind(file);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace

std::string SettingsFileIn(const std::string& home) {
  return home + ".config/Tarn Mill/SokuroJ.conf";
}

ScanRun RunScan(const std::vector<std::string>& args, const ScanRunOptions& options) {
  // Unnamed temporary files take the output: no pipe can fill up and block.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (!out || !err) throw std::runtime_error("tmpfile failed");
  std::vector<char*> argv = Argv(args);
  // Declared at function level, so that the folder is still there while the child runs.
  std::optional<TempTree> freshHome;
  if (options.home.empty()) freshHome.emplace();
  Environment env(options.home.empty() ? freshHome->Root() : options.home);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int outFd = options.stdoutPath.empty() ? fileno(out)
                                           : open(options.stdoutPath.c_str(), O_WRONLY);
    // The child leaves with _exit, which does not flush stdio buffers copied from the test. Status
    // 126 means the setup failed, 127 that execve did.
    if (in < 0 || outFd < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 ||
        dup2(fileno(err), 2) < 0)
      _exit(126);
    if (options.closeStdout) close(1);
    if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) _exit(126);
    if (options.descriptors > 0) {
      // Only the standard streams come along, then the limit.
      close_range(3, ~0u, 0);
      // The limit bounds descriptor numbers: with 0, 1 and 2 open, a limit of 10 leaves 3 to 9,
      // seven more.
      const rlimit limit{static_cast<rlim_t>(options.descriptors), static_cast<rlim_t>(options.descriptors)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), env.Envp());
    _exit(127);
  }
  ScanRun run;
  run.exitCode = ExitCode(pid);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

PtyRun RunScanOnPty(const std::vector<std::string>& args, unsigned short columns) {
  std::vector<char*> argv = Argv(args);
  TempTree home;
  Environment env(home.Root());
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    execve(argv[0], argv.data(), env.Envp());
    _exit(127);
  }
  PtyRun run;
  char buffer[4096];
  for (;;) {
    // A generous guard, so that a program that never ends fails the test
    // instead of hanging it.
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 60000) == 0) {
      kill(pid, SIGKILL);
      break;
    }
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: the program has ended and closed the terminal
    }
  }
  close(master);
  run.exitCode = ExitCode(pid);
  return run;
}

std::string ScreenText(const std::string& output) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    std::string& line = lines.back();
    char c = output[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else if (output.compare(i, 3, "\x1b[K") == 0) {
      // Erasing only shortens the line. For "ab", "\r", ESC [ K, "c" the column is 0 at the erase,
      // so the line becomes empty and then "c".
      line.resize(std::min(line.size(), column));
      i += 2;
    } else {
      if (column < line.size())
        line[column] = c;
      else
        line.push_back(c);
      ++column;
    }
  }
  std::string screen;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) screen += '\n';
    screen += lines[k];
  }
  return screen;
}
