#include "platform/FolderListing.h"

FolderListing ReadFolderListing(const std::string& path) {
  FolderListing listing;
  CDirReader dir;
  if (!dir.Open(path)) {
    listing.error = dir.Error();
    return listing;
  }
  listing.identity = dir.Identity();
  listing.fileSystem = dir.FileSystemType();
  CDirReader::Entry e;
  while (dir.Next(e))
    listing.items.push_back({std::string(e.name), e.isFolder, e.linksElsewhere});
  return listing;
}
