#pragma once
// Kernel files whose reading takes data away from others, made safe to point
// a scan at: the kernel's message log with the right to open it given up, a
// tracefs instance of the test's own, and the kernel's record of opens.

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kernelfiles {

// Gives up CAP_SYSLOG for this thread and every program it starts from now
// on. Opening /proc/kmsg then fails (EPERM for root; for other users its mode
// already refuses), so a build that did open the kernel's message log would
// be refused and name the file as unreadable, and never take the messages
// away from the system's log reader. False, with `why`, when the right is
// still held.
inline bool GiveUpTheKernelLog(std::string* why) {
  if (prctl(PR_CAPBSET_READ, CAP_SYSLOG, 0, 0, 0) == 1)
    prctl(PR_CAPBSET_DROP, CAP_SYSLOG, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  constexpr unsigned kBit = 1u << (CAP_SYSLOG % 32);
  constexpr int kWord = CAP_SYSLOG / 32;
  if (syscall(SYS_capget, &header, data) == 0) {
    data[kWord].effective &= ~kBit;
    data[kWord].permitted &= ~kBit;
    data[kWord].inheritable &= ~kBit;
    syscall(SYS_capset, &header, data);
  }
  const bool inBoundingSet = prctl(PR_CAPBSET_READ, CAP_SYSLOG, 0, 0, 0) == 1;
  const bool held = syscall(SYS_capget, &header, data) != 0 ||
                    (data[kWord].effective & kBit) || (data[kWord].permitted & kBit);
  if ((inBoundingSet && geteuid() == 0) || held) {
    *why = "cannot give up CAP_SYSLOG: a faulty build could take the kernel's messages";
    return false;
  }
  return true;
}

// An instance of tracefs made for the test (instances/NAME), removed at the
// end: its trace pipes have a buffer of their own, which no one else reads.
// Where tracefs is not mounted it is mounted in a mount namespace of this
// process's own, which the programs it starts share.
class TraceInstance {
 public:
  TraceInstance() {
    std::string tracefs = Find();
    if (tracefs.empty()) {
      if (geteuid() != 0) {
        m_why = "tracefs is not mounted, and only root may mount it";
        return;
      }
      if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("nodev", "/sys/kernel/tracing", "tracefs", 0, nullptr) != 0) {
        m_why = std::string("tracefs is not mounted and cannot be mounted: ") + std::strerror(errno);
        return;
      }
      tracefs = Find();
      if (tracefs.empty()) {
        m_why = "tracefs mounted without trace_pipe";
        return;
      }
    }
    const std::string instance = tracefs + "instances/sokuro-test-" + std::to_string(getpid());
    if (mkdir(instance.c_str(), 0700) != 0) {
      m_why = "cannot make a tracefs instance: " + std::string(std::strerror(errno));
      return;
    }
    m_instance = instance + "/";
  }
  ~TraceInstance() {
    if (!m_instance.empty()) rmdir(m_instance.c_str());
  }
  TraceInstance(const TraceInstance&) = delete;
  TraceInstance& operator=(const TraceInstance&) = delete;

  bool Ready() const { return !m_instance.empty(); }
  const std::string& WhyNot() const { return m_why; }
  std::string Pipe() const { return m_instance + "trace_pipe"; }
  std::string RawPipe() const { return m_instance + "per_cpu/cpu0/trace_pipe_raw"; }
  // Another file of the instance, read without taking anything.
  std::string Path(const std::string& name) const { return m_instance + name; }

 private:
  static std::string Find() {
    for (const char* root : {"/sys/kernel/tracing/", "/sys/kernel/debug/tracing/"})
      if (access((std::string(root) + "trace_pipe").c_str(), F_OK) == 0) return root;
    return {};
  }
  std::string m_instance;  // ending with '/'; empty when there is none
  std::string m_why;
};

// The files of `paths` that anyone opened (or read) since the watch began,
// from inotify; opening with O_PATH opens nothing and is not seen.
class OpenWatch {
 public:
  explicit OpenWatch(const std::vector<std::string>& paths)
      : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const std::string& path : paths) {
      const int wd = m_fd >= 0 ? inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_ACCESS) : -1;
      if (wd < 0) m_why += "cannot watch " + path + ": " + std::strerror(errno) + "\n";
      m_paths[wd] = path;
    }
  }
  ~OpenWatch() {
    if (m_fd >= 0) close(m_fd);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // Empty when every path is watched.
  const std::string& WhyNot() const { return m_why; }

  // One line for each file opened or read.
  std::string Opened() const {
    std::string opened;
    alignas(inotify_event) char events[4096];
    ssize_t n;
    while (m_fd >= 0 && (n = read(m_fd, events, sizeof events)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        const auto it = m_paths.find(event->wd);
        opened += (it == m_paths.end() ? std::string("?") : it->second) + "\n";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opened;
  }

 private:
  int m_fd;
  std::map<int, std::string> m_paths;
  std::string m_why;
};

}  // namespace kernelfiles
