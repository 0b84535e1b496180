// A remote call on the scripted caller line for the directory operations' tests: fresh files, the
// port open, PHONE.LST in the working directory.
#pragma once
#include <dirent.h>

#include "door/caller_link.h"
#include "phonedir/main.h"
#include "tests/support/fake_platform.h"

namespace remote {

inline void StartCall(bool ansi) {
  fake::Reset();
  Settings = CallSettings{};
  Settings.PortNumber = 1;
  Settings.BaudRate = 9600;
  Settings.LocalFlag = false;
  Settings.AnsiFlag = ansi;
  OpenPort(1, 9600, 'N', 8, 1);
  DirectoryPath = "PHONE.LST";
}

// Open descriptors of this process: an operation that returns leaves no file open.
inline int OpenDescriptors() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (readdir(fds)) count++;
  closedir(fds);
  return count;
}

}  // namespace remote
