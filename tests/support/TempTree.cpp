#include "tests/support/TempTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

TempTree::TempTree() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sokuro-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_root = pattern + "/";
}

TempTree::~TempTree() {
  // Tests take permissions away; give them back so that everything can go.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(
           m_root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  chmod(m_root.c_str(), 0700);
  for (auto& e : fs::directory_iterator(m_root, ec))
    if (e.is_directory(ec) && !e.is_symlink(ec)) chmod(e.path().c_str(), 0700);
  fs::remove_all(m_root, ec);
}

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
