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

  // The file system type of the object open as `fd` (O_PATH will do), whose
  // device number is `device`: the mount table's name for the device, else
  // the name for the magic number fstatfs reports (known for the kernel's
  // pseudo file systems only). Asks the file system nothing when the mount
  // table knows the device: on a network share fstatfs is a round trip.
  static std::string TypeOfObject(int fd, dev_t device);

 private:
  void Reload();
  std::mutex m_mutex;
  std::map<dev_t, std::string> m_types;
};
