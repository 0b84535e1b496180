// The Linux program run under strace, with a system call on one file made to fail: the command that
// Options::runUnder takes, and why strace cannot be used here, if it cannot.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

namespace strace {

inline constexpr char Program[] = "/usr/bin/strace";

// "" when strace can trace a program here.
inline std::string Unusable() {
  if (std::system((std::string(Program) + " -o /dev/null /bin/true >/dev/null 2>&1").c_str()) == 0) return "";
  return std::string(Program) + " cannot trace here (not installed, or ptrace is not allowed in this container)";
}

// calls (as strace names them, comma-separated) on path fail as inject says ("error=EIO:when=1"). A
// file's descriptors are followed only when the file is there as strace starts.
inline std::vector<std::string> Failing(const std::string& path, const std::string& calls, const std::string& inject) {
  return {Program, "-f", "-o", "/dev/null", "-P", path, "-e", "trace=" + calls, "-e", "inject=" + calls + ":" + inject};
}

}  // namespace strace
