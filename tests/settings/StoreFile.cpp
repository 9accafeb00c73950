/*
 * Reads a whole file unchanged, byte for byte, for tests that compare contents.
 */
#include "tests/settings/StoreFile.h"

#include <fstream>
#include <iterator>

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
