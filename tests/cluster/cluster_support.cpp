// The volume's folders and doors; see cluster_support.h.
#include "tests/cluster/cluster_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/line_helpers.h"

namespace cluster {

namespace fs = std::filesystem;

std::vector<std::string> Mounts() {
  std::vector<std::string> mounts;
  const char* value = std::getenv("PHONEDOOR_CLUSTER_MOUNTS");
  std::istringstream in(value ? value : "");
  for (std::string mount; std::getline(in, mount, ':');)
    if (!mount.empty()) mounts.push_back(mount);
  return mounts;
}

VolumeFolder::VolumeFolder(const std::string& name, const std::string& phoneList)
    : relative_(name + "-" + std::to_string(getpid())) {
  fs::create_directories(Path(0));
  std::ofstream out(Path(0) + "/PHONE.LST", std::ios::binary);
  out << phoneList;
}

std::string VolumeFolder::Path(size_t mount) const { return Mounts().at(mount) + "/" + relative_; }

// The test's own mount keeps its caches as well: the size is asked of the server and the cached
// pages dropped before the read.
std::string VolumeFolder::PhoneList(size_t mount) const {
  std::string path = Path(mount) + "/PHONE.LST", bytes;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct statx status;
  if (fd < 0 || statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status) < 0) {
    ADD_FAILURE() << "cannot read " << path;
    if (fd >= 0) close(fd);
    return bytes;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  bytes.resize(status.stx_size);
  ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

bool VolumeFolder::Has(size_t mount, const std::string& name) const {
  return fs::exists(fs::symlink_status(Path(mount) + "/" + name));
}

e2e::Options VolumeFolder::Node(size_t mount) const {
  e2e::Options options;
  options.doorSys = "COM1:\r\n1\r\n9600\r\n30\r\nN\r\nNODE\r\n";
  options.environment.push_back("PATH=" + Path(mount));
  return options;
}

bool Ended(const e2e::Door& door) {
  std::ifstream stat("/proc/" + std::to_string(door.Pid()) + "/stat");
  std::string pid, command, state;
  // The command is in parentheses and holds no blank here: the door's own name.
  return !(stat >> pid >> command >> state) || state == "Z";
}

bool WaitForMenu(e2e::Door& door, size_t count, int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (nodes::Count(door.received, nodes::MenuPrompt) < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    if (Ended(door)) {
      door.WaitFor(std::string(1, '\0'), 200);
      return nodes::Count(door.received, nodes::MenuPrompt) >= count;
    }
    // The door never sends a NUL: waiting for one reads what comes for a moment.
    door.WaitFor(std::string(1, '\0'), 50);
  }
  return true;
}

}  // namespace cluster
