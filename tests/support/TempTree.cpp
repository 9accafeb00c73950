/*
 * Builds a uniquely named temporary folder, fills it on request and deletes it recursively on
 * destruction. The creating methods resolve their relative path against the root, make missing
 * parent folders and throw on failure, whereas removal ignores errors and carries on.
 */
#include "tests/support/TempTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

TempTree::TempTree() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X's in place, so
  // pattern then holds the real name.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sokuro-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_root = pattern + "/";
}

namespace {

// Removes `name` in the folder `parent` and, for a folder, everything in it.
// Works relative to open folders, so that neither permissions a test took
// away nor paths longer than PATH_MAX keep anything from going.
void RemoveAt(int parent, const std::string& name) {
  if (unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT) return;
  // Without owner permissions restored first, a folder set to mode 000 could not be opened, listed
  // or emptied below.
  fchmodat(parent, name.c_str(), 0700, 0);
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  // Names are gathered before anything is deleted, because removing entries during a readdir scan
  // can disturb what it returns.
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  for (const std::string& child : names) RemoveAt(fd, child);
  // This also closes fd, which the recursive calls need as their parent, so it must follow them.
  closedir(dir);
  unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

// The trailing slash is cut off so that RemoveAt gets the folder's plain name.
TempTree::~TempTree() { RemoveAt(AT_FDCWD, m_root.substr(0, m_root.size() - 1)); }

std::string TempTree::Path(std::string_view rel) const { return m_root + std::string(rel); }

static void MakeParent(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
}

std::string TempTree::WriteFile(std::string_view rel, std::string_view bytes) {
  std::string path = Path(rel);
  MakeParent(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TempTree::MakeDir(std::string_view rel) {
  std::string path = Path(rel);
  fs::create_directories(path);
  return path;
}

std::string TempTree::Symlink(std::string_view target, std::string_view rel) {
  std::string path = Path(rel);
  MakeParent(path);
  fs::create_symlink(std::string(target), path);
  return path;
}

std::string TempTree::MakeFifo(std::string_view rel) {
  std::string path = Path(rel);
  MakeParent(path);
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return path;
}
