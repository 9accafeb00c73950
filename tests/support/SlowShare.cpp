/*
 * Shares a folder through a FUSE server that runs as a child process, and takes it down again.
 * Both constructors go through Mount, which records a reason in m_strWhyNot instead of throwing
 * when no share can be had. Mount makes a temporary folder for the mount point and logs, starts
 * the server, then polls the mount table until the share appears, the server exits or time runs
 * out. The destructor works from what Mount recorded, so it also clears up after a mount that
 * stopped part way.
 */
#include "tests/support/SlowShare.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Starts `args` (a program's full path first) with its output going to
// `log`. Everything the child needs is made before the fork: the tests run
// threads, so the child may only make system calls.
pid_t Start(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // dup2 clears close-on-exec on the copies, so the output survives the exec while fd itself
    // does not.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit skips the exit handlers and buffered output copied from
    // the parent by the fork.
    _exit(127);
  }
  return pid;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

SlowShare::SlowShare(const std::string& source, int delayMs, int hangAfter) {
  std::vector<std::string> options;
  if (hangAfter >= 0) options = {"--hang-after", std::to_string(hangAfter)};
  Mount(source, delayMs, options);
}

SlowShare::SlowShare(const std::string& source, int delayMs,
                     const std::vector<std::string>& options) {
  Mount(source, delayMs, options);
}

void SlowShare::Mount(const std::string& source, int delayMs,
                      const std::vector<std::string>& options) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    m_strWhyNot = "no usable /dev/fuse here, so no slow share can be mounted";
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/sokuro-share-XXXXXX";
  if (!mkdtemp(base.data())) {
    m_strWhyNot = "mkdtemp failed";
    return;
  }
  m_strBase = base;
  const std::string mount = base + "/mnt";
  mkdir(mount.c_str(), 0700);
  m_strRoot = mount + "/";
  std::vector<std::string> args{"/usr/bin/python3", SOKURO_SLOWFS, source, mount,
                                std::to_string(delayMs)};
  args.insert(args.end(), options.begin(), options.end());
  const std::string log = base + "/slowfs.log";
  m_server = Start(args, log);
  // Waits at most 200 times 50 ms, about ten seconds.
  for (int i = 0; i < 200 && !IsMounted(); ++i) {
    int status = 0;
    if (waitpid(m_server, &status, WNOHANG) == m_server) {
      // The child is reaped, so the destructor must not signal a process number that may be
      // reused.
      m_server = -1;
      break;  // the server gave up: its log says why
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  m_bMounted = IsMounted();
  if (!m_bMounted) m_strWhyNot = "the slow share did not mount: " + ReadAll(log);
}

bool SlowShare::IsMounted() const {
  // From the mount table: asking the mount point itself would be a request.
  std::ifstream in("/proc/self/mountinfo");
  // The mount table has no closing slash, so it is cut off before comparing.
  const std::string mount = m_strRoot.substr(0, m_strRoot.size() - 1);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (fields >> id >> parent >> device >> root >> point && point == mount) return true;
  }
  return false;
}

SlowShare::~SlowShare() {
  if (m_server > 0) {
    kill(m_server, SIGKILL);
    waitpid(m_server, nullptr, 0);
  }
  if (!m_strBase.empty()) {
    const std::string mount = m_strRoot.substr(0, m_strRoot.size() - 1);
    // Killing the server leaves the mount entry in place, so it is detached separately; -z does
    // that even while it is in use.
    if (IsMounted()) {
      const pid_t umount = Start({"/usr/bin/fusermount3", "-u", "-z", mount}, m_strBase + "/umount.log");
      if (umount > 0) waitpid(umount, nullptr, 0);
    }
    rmdir(mount.c_str());
    unlink((m_strBase + "/slowfs.log").c_str());
    unlink((m_strBase + "/umount.log").c_str());
    rmdir(m_strBase.c_str());
  }
}
