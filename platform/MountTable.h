#pragma once
// File system types by device number, read from /proc/self/mountinfo.

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>

class CMountTable {
 public:
  // The file system type of the mount whose device number is `device`, or an
  // empty string when no mount has it. The table is read on first use and read
  // again once whenever an unknown device appears (something was mounted since).
  static std::string TypeOfDevice(dev_t device);

 private:
  void Reload();
  std::mutex m_mutex;
  std::map<dev_t, std::string> m_types;
};
