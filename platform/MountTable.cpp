#include "platform/MountTable.h"

#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
// Never destroyed: a reader thread still in a folder's listing when the
// program ends may ask for it while static objects go away.
CMountTable& Instance() {
  static CMountTable* table = new CMountTable;
  return *table;
}

// Names for the magic numbers of statfs, used when the mount table does not
// know the device. devtmpfs reports the tmpfs magic and is only found by name.
struct MagicName {
  unsigned long magic;
  const char* name;
};
constexpr std::array<MagicName, 8> kMagicNames{{
    {0x9fa0, "proc"},
    {0x62656572, "sysfs"},
    {0x1cd1, "devpts"},
    {0x27e0eb, "cgroup"},
    {0x63677270, "cgroup2"},
    {0x64626720, "debugfs"},
    {0x74726163, "tracefs"},
    {0x73636673, "securityfs"},
}};

}  // namespace

std::string CMountTable::TypeOfObject(int fd, dev_t device) {
  std::string type = TypeOfDevice(device);
  if (!type.empty()) return type;
  struct statfs sfs {};
  if (fstatfs(fd, &sfs) != 0) return {};
  for (const auto& m : kMagicNames)
    if (static_cast<unsigned long>(sfs.f_type) == m.magic) return m.name;
  return {};
}

std::string CMountTable::TypeOfDevice(dev_t device) {
  CMountTable& t = Instance();
  std::lock_guard lock(t.m_mutex);
  auto it = t.m_types.find(device);
  if (it == t.m_types.end()) {
    t.Reload();
    it = t.m_types.find(device);
    // Remember devices that no mount names, so they cost one reload only.
    if (it == t.m_types.end()) it = t.m_types.emplace(device, std::string()).first;
  }
  return it->second;
}

// /proc/self/mountinfo lines: ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS
// [OPTIONAL...] - FSTYPE SOURCE SUPEROPTIONS
void CMountTable::Reload() {
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, majorMinor, field;
    if (!(fields >> id >> parent >> majorMinor)) continue;
    while (fields >> field && field != "-") {
    }
    std::string type;
    if (!(fields >> type)) continue;
    unsigned major = 0, minor = 0;
    if (std::sscanf(majorMinor.c_str(), "%u:%u", &major, &minor) != 2) continue;
    m_types[makedev(major, minor)] = type;
  }
}
