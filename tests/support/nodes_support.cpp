// The several-node helpers; see nodes_support.h.
#include "tests/support/nodes_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/line_helpers.h"

namespace nodes {

// Gives tests a folder that several doors share, the keys to drive those doors, and ways to read
// back the result. SharedFolder writes the phone list into a fresh temporary folder, and Node
// returns options whose PATH is that folder, so every door started with them works on the same
// files. WaitForMenu polls a door's received text, while Stored and Row build the text to expect
// for a board. The folder must outlive its doors, because its destructor removes everything in it.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

namespace fs = std::filesystem;

SharedFolder::SharedFolder(const std::string& phoneList) {
  char pattern[] = "/tmp/phonedoor-shared-XXXXXX";
  path_ = mkdtemp(pattern);
  std::ofstream(PhoneListPath(), std::ios::binary) << phoneList;
}

SharedFolder::~SharedFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string SharedFolder::PhoneList() const { return lines::ReadWholeFile(PhoneListPath()); }

std::string SharedFolder::Deleted() const {
  return fs::exists(path_ + "/PHONE.DEL") ? lines::ReadWholeFile(path_ + "/PHONE.DEL") : "";
}

std::vector<std::string> SharedFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_))
    if (entry.path().filename() != "PHONE.LCK") names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

e2e::Options SharedFolder::Node() const {
  e2e::Options options;
  options.doorSys = "COM1:\r\n1\r\n9600\r\n30\r\nN\r\nNODE\r\n";
  options.environment.push_back("PATH=" + path_);
  return options;
}

expect::Board Board(const std::string& name) { return {name, "*   555-1234", "", "", ""}; }

std::string Stored(const std::string& name) { return expect::Stored(Board(name)); }

std::string Row(const std::string& stored) {
  // A stored line may stop before the later columns, and substr throws when it starts past the
  // end, so a missing column becomes empty text.
  auto columns = [&](size_t from, size_t width) { return from < stored.size() ? stored.substr(from, width) : ""; };
  return expect::Screen{false}.Row(columns(0, 20), columns(22, 12), columns(36, 5), columns(43, 25), columns(69, 8));
}

// Short answers: the least that an add asks for.
std::string AddKeys(const std::string& name) { return "1\r" + name + "\ry\r555-1234\r\r\r\r"; }

std::string DeleteKeys(const std::string& name) { return "2\r" + name + "\r"; }

// Matches do not overlap: "aa" is counted twice in "aaaa". The piece must not be empty, or the
// search would never advance.
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) count++;
  return count;
}

// The count covers everything received since the door started, so a caller waiting for the next
// menu passes one more than it has already seen.
bool WaitForMenu(e2e::Door& door, size_t count, int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Count(door.received, MenuPrompt) < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    // The door never sends a NUL: waiting for one reads what comes for a moment.
    door.WaitFor(std::string(1, '\0'), 20);
  }
  return true;
}

HeldLock::HeldLock(const std::string& path) {
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  struct flock whole = {};
  // The zeroed length makes the lock reach the end of the file however it grows, and the zeroed
  // l_pid is required for F_OFD_SETLK. Such a lock belongs to this open file, not to the process,
  // and the call fails at once instead of waiting when another holds it.
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &whole) == 0;
}

HeldLock::~HeldLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace nodes
