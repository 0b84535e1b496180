// A remote call on the scripted caller line for the directory operations' tests: fresh files, the
// port open, PHONE.LST in the working directory. Also the screen pieces the operations share.
#pragma once
#include <dirent.h>

#include <string>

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

// What the caller's typing echoes: control bytes never come back.
inline std::string Echo(const std::string& typed) {
  std::string echo;
  for (char c : typed)
    if (static_cast<uint8_t>(c) >= 32 && c != 127) echo += c;
  return echo;
}

inline std::string Colour(char letter) {
  const std::string codes = "RYPWBGC", digits = "1357426";
  return std::string("\x1b[0;1;3") + digits[codes.find(letter)] + ";40m";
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
