#pragma once
// A folder's entries read in one go: what a reader on another thread hands to
// the scan, which turns it into queue entries later.

#include <functional>
#include <string>
#include <vector>

#include "platform/DirReader.h"

struct FolderListing {
  struct Item {
    std::string name;
    bool isFolder = false;        // a folder, or a link to one
    bool linksElsewhere = false;  // a link to another file system
  };
  // errno when the folder could not be opened; 0 when it was read (a read
  // error part-way ends the items, as the end of the folder does). 0 as well,
  // with no items, for a folder of a pseudo file system (see
  // IsPseudoFileSystem) that cannot be opened and was reached from a folder
  // of another file system: whether to enter it is the scan's to decide by
  // its file system, which a scan begun elsewhere never enters.
  int error = 0;
  FolderIdentity identity;
  std::string fileSystem;  // see CDirReader::FileSystemType
  std::vector<Item> items;  // every entry, "." and ".." and hidden ones included
};

// Reads the folder at `path` (ending with '/') through CDirReader.
// `onEntry`, when given, is called after each entry read: a listing of a big
// folder on a slow share takes one answer of the server per entry, and its
// reader tells so that it is not taken for one that does not answer.
FolderListing ReadFolderListing(const std::string& path,
                                const std::function<void()>& onEntry = {});
