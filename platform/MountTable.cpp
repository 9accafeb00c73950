#include "platform/MountTable.h"

#include <sys/sysmacros.h>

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
}  // namespace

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
