#pragma once
// Reads the entries of one folder in the order the file system returns them.

#include <dirent.h>
#include <sys/types.h>

#include <string>
#include <string_view>

// Identity of a folder on this machine: a folder reached through two paths
// (a link, a bind mount) has one identity.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

class CDirReader {
 public:
  struct Entry {
    std::string_view name;  // valid until the next call of Next
    bool isFolder = false;  // a folder, or a link to one
    // A link whose target lies on another file system than this folder.
    bool linksElsewhere = false;
  };

  CDirReader() = default;
  ~CDirReader();
  CDirReader(const CDirReader&) = delete;
  CDirReader& operator=(const CDirReader&) = delete;

  // Opens the folder; false (with errno in Error()) when it cannot be read.
  bool Open(const std::string& path);
  int Error() const { return m_nError; }

  // The next entry, "." and ".." and hidden names included; false at the end
  // or on a read error.
  bool Next(Entry& entry);

  FolderIdentity Identity() const { return m_identity; }
  // Type name of the file system the folder lies on ("ext4", "proc", ...);
  // empty when it cannot be told.
  std::string FileSystemType() const;

 private:
  DIR* m_pDir = nullptr;
  int m_nError = 0;
  FolderIdentity m_identity;
};

// True for the kernel's pseudo file systems that a scan never descends into
// from elsewhere: proc, sysfs, devtmpfs, devpts, cgroup (v1 and v2), debugfs,
// tracefs and securityfs.
bool IsPseudoFileSystem(std::string_view type);

// Whether the object at `path`, on device `device`, lies on another file
// system than the folder that holds the path's last name (a link or a mount
// led there). The folder is resolved as the kernel resolves it now; when it
// cannot be looked at, the answer is yes.
bool ReachedFromAnotherFileSystem(const std::string& path, dev_t device);
