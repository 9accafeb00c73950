#pragma once
// A folder served as a slow network share: tests/support/slowfs.py, a FUSE
// pass-through that answers each request after a delay, mounted for the
// lifetime of this object. With `hangAfter`, opens and reads after that many
// are never answered, as on a mount whose server went away; slowfs.py's other
// options (--hang-reads GLOB, --hang-all GLOB) hang chosen paths only.

#include <sys/types.h>

#include <string>
#include <vector>

class SlowShare {
 public:
  // Mounts `source` (a folder) on a fresh mount point; see Mounted().
  SlowShare(const std::string& source, int delayMs, int hangAfter = -1);
  // With further arguments for slowfs.py, e.g. {"--hang-reads", "sub/*.txt"}.
  SlowShare(const std::string& source, int delayMs, const std::vector<std::string>& options);
  // Ends the file system (requests still hanging then fail) and unmounts.
  ~SlowShare();
  SlowShare(const SlowShare&) = delete;
  SlowShare& operator=(const SlowShare&) = delete;

  // False when no share could be had here (no /dev/fuse, no fusepy, ...):
  // WhyNot() says why, for a test to skip with.
  bool Mounted() const { return m_bMounted; }
  const std::string& WhyNot() const { return m_strWhyNot; }
  // The mount point, ending with '/'.
  const std::string& Root() const { return m_strRoot; }

 private:
  bool IsMounted() const;
  void Mount(const std::string& source, int delayMs, const std::vector<std::string>& options);

  std::string m_strBase;  // holds the mount point and the server's log
  std::string m_strRoot;
  std::string m_strWhyNot;
  pid_t m_server = -1;
  bool m_bMounted = false;
};
