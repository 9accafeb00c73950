#include "platform/FolderListing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/MountTable.h"

namespace {

// A folder that cannot be opened for reading but lies on one of the kernel's
// pseudo file systems, reached from a folder of another file system (a link
// to /sys/kernel/debug, say): its identity and type, with no entries, so that
// the scan's rule on pseudo file systems decides about it. A scan that did
// not begin on that file system does not enter it, and so does not name it
// as unreadable either. False for every other folder.
bool PseudoFolderFromElsewhere(const std::string& path, FolderListing& listing) {
  const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool pseudo = false;
  if (fstat(fd, &st) == 0) {
    std::string type = CMountTable::TypeOfObject(fd, st.st_dev);
    if (IsPseudoFileSystem(type) && ReachedFromAnotherFileSystem(path, st.st_dev)) {
      listing.identity = {st.st_dev, st.st_ino};
      listing.fileSystem = std::move(type);
      pseudo = true;
    }
  }
  close(fd);
  return pseudo;
}

}  // namespace

FolderListing ReadFolderListing(const std::string& path, const std::function<void()>& onEntry) {
  FolderListing listing;
  CDirReader dir;
  if (!dir.Open(path)) {
    listing.error = PseudoFolderFromElsewhere(path, listing) ? 0 : dir.Error();
    return listing;
  }
  listing.identity = dir.Identity();
  listing.fileSystem = dir.FileSystemType();
  CDirReader::Entry e;
  while (dir.Next(e)) {
    listing.items.push_back({std::string(e.name), e.isFolder, e.linksElsewhere});
    if (onEntry) onEntry();
  }
  return listing;
}
