// The drop file in every form the door reads. The first byte picks the form, the rest is the file.
// Whatever the file holds, reading it ends normally and gives settings that agree with each other
// and with the form's own rule.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "door/caller_link.h"
#include "door/drop_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_platform.h"

namespace {

// What RunUntilExit gives when the reading ended normally.
constexpr int ReadThrough = -1;

// The descriptors open now, by number.
std::set<int> OpenDescriptors() {
  std::set<int> open;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(fds))
      if (entry->d_name[0] != '.') open.insert(std::atoi(entry->d_name));
    closedir(fds);
  }
  return open;
}

// Reads the drop file of these bytes under that name, as the command line names it: the exit status,
// or ReadThrough. A program that ends closes its files: an end in the middle of a reading leaves the
// drop file open here, and it is closed as the end would close it.
int Read(const char* name, const std::string& bytes, CallSettings& settings) {
  NameDropFile(name, static_cast<uint16_t>(std::strlen(name)));
  fake::WriteFile(name, bytes);
  fake::TheDoor32Line = fake::Door32Line{};
  const std::set<int> before = OpenDescriptors();
  int status = fake::RunUntilExit(ReadDropFile);
  settings = Settings;
  if (status != ReadThrough)
    for (int fd : OpenDescriptors())
      if (!before.contains(fd)) close(fd);
  return status;
}

bool Same(const CallSettings& a, const CallSettings& b) {
  return a.PortNumber == b.PortNumber && a.BaudRate == b.BaudRate && a.MinutesLeft == b.MinutesLeft &&
         a.AnsiFlag == b.AnsiFlag && a.LocalFlag == b.LocalFlag;
}

// The number rule of the drop file on at most five characters, as the board wrote them.
int16_t Number(const std::string& line) {
  std::string first = line.substr(0, 5);
  return ParseNumber(BoundedText<5>(first.data(), static_cast<uint16_t>(first.size())));
}

// The count rule of the lines that name a comm type, a handle or a port: from start on, one to nine
// digits and nothing else, in a line of fewer than ten characters (a longer one is cut to ten, which
// is taken for too long).
std::optional<uint32_t> Count(const std::string& line, size_t start) {
  if (start >= line.size() || line.size() >= 10) return std::nullopt;
  if (line.find_first_not_of("0123456789", start) != std::string::npos) return std::nullopt;
  return static_cast<uint32_t>(std::stoul(line.substr(start)));
}

// The long form is known by its first line, COM and one to five digits, a colon after them or not, in
// a file of at least 31 lines: line 2 the speed, line 19 the minutes, line 20 exactly GR for ANSI.
bool LongForm(const std::vector<std::string>& lines, CallSettings* settings) {
  if (lines.size() < 31) return false;
  std::string first = lines[0];
  if (!first.empty() && first.back() == ':') first.pop_back();
  if (first.size() < 4 || first.size() > 8 || first.compare(0, 3, "COM") != 0) return false;
  std::string digits = first.substr(3);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  settings->PortNumber = Number(digits);
  settings->LocalFlag = settings->PortNumber == 0;
  settings->BaudRate = Number(lines[1]);
  settings->MinutesLeft = Number(lines[18]);
  settings->AnsiFlag = lines[19] == "GR";
  return true;
}

// DOOR.SYS: the long form by its own rule; otherwise groups of six lines, each of which sets all the
// settings, so that the last group alone gives what the whole file gives.
void DoorSys(const std::string& bytes) {
  CallSettings whole, last;
  FUZZ_CHECK(Read("DOOR.SYS", bytes, whole) == ReadThrough, "reading DOOR.SYS ended the door");
  FUZZ_CHECK(whole.LocalFlag == (whole.PortNumber == 0), "a local call is port 0");
  std::vector<std::string> lines = fuzz::DosLines(bytes, platform::DropFileLinesEndAtLf);
  if (lines.empty()) {
    FUZZ_CHECK(Same(whole, CallSettings{}), "no line gives the defaults");
    return;
  }
  CallSettings expected;
  if (LongForm(lines, &expected)) {
    FUZZ_CHECK(Same(whole, expected), "the long form is read by its own rule");
    return;
  }
  while (lines.size() % 6) lines.emplace_back();
  std::string group;
  for (size_t i = lines.size() - 6; i < lines.size(); i++) group += lines[i] + "\r\n";
  FUZZ_CHECK(Read("DOOR.SYS", group, last) == ReadThrough, "reading the last group ended the door");
  FUZZ_CHECK(Same(whole, last), "the last group does not decide");
}

// A DOOR32.SYS or a DORINFOn.DEF that cannot be followed ends the door with status 1, never as a
// local call.
void CheckRefused(int status) { FUZZ_CHECK(status == 1, "a drop file that cannot be followed ends with status 1"); }

// DOOR32.SYS: at least 11 lines; line 1 the comm type (0 local, 1 serial, 2 a socket handed over),
// line 2 the handle, line 3 the speed, line 9 the minutes, line 10 the emulation (1 or more: ANSI),
// line 11 the node.
void Door32Sys(const std::string& bytes) {
  CallSettings read;
  int status = Read("DOOR32.SYS", bytes, read);
  std::vector<std::string> lines = fuzz::DosLines(bytes, platform::DropFileLinesEndAtLf);
  std::optional<uint32_t> commType = lines.size() >= 11 ? Count(lines[0], 0) : std::nullopt;
  if (!commType || *commType > 2) return CheckRefused(status);
  FUZZ_CHECK(status == ReadThrough, "reading DOOR32.SYS ended the door");
  CallSettings expected;
  expected.PortNumber = *commType == 0 ? 0 : 1;
  expected.LocalFlag = *commType == 0;
  expected.BaudRate = Number(lines[2]);
  expected.MinutesLeft = Number(lines[8]);
  expected.AnsiFlag = Number(lines[9]) >= 1;
  FUZZ_CHECK(Same(read, expected), "DOOR32.SYS is read by its own rule");
  FUZZ_CHECK(Caller.node == static_cast<uint16_t>(Number(lines[10])), "line 11 is the node");
  bool negative = !lines[1].empty() && lines[1][0] == '-';
  std::optional<uint32_t> handle = Count(lines[1], negative ? 1 : 0);
  FUZZ_CHECK(fake::TheDoor32Line.commType == static_cast<int>(*commType) &&
                 fake::TheDoor32Line.handle == (handle && !negative ? static_cast<int32_t>(*handle) : -1),
             "the line is prepared with the comm type and the handle, -1 for none");
}

// DORINFOn.DEF: at least 12 lines; line 4 COM and the port's number, line 5 the speed before its
// first blank, line 10 the graphics (1 or more: ANSI), line 12 the minutes; the node is the n of the
// name.
void DorInfoDef(const std::string& bytes) {
  CallSettings read;
  int status = Read("DORINFO1.DEF", bytes, read);
  std::vector<std::string> lines = fuzz::DosLines(bytes, platform::DropFileLinesEndAtLf);
  std::optional<uint32_t> port = lines.size() >= 12 && lines[3].starts_with("COM") ? Count(lines[3], 3) : std::nullopt;
  if (!port) return CheckRefused(status);
  FUZZ_CHECK(status == ReadThrough, "reading DORINFO1.DEF ended the door");
  CallSettings expected;
  expected.PortNumber = static_cast<int16_t>(*port & 0xFFFF);
  expected.LocalFlag = expected.PortNumber == 0;
  const std::string speed = lines[4].substr(0, 10);
  expected.BaudRate = Number(speed.substr(0, speed.find(' ')));
  expected.AnsiFlag = Number(lines[9]) >= 1;
  expected.MinutesLeft = Number(lines[11]);
  FUZZ_CHECK(Same(read, expected), "DORINFO1.DEF is read by its own rule");
  FUZZ_CHECK(Caller.node == 1, "the node is the n of DORINFOn.DEF");
}

struct DropForm {
  const char* name;
  void (*check)(const std::string& bytes);
};

// A form the door learns to read gets a row here and seeds of its own, whose first byte is its row.
constexpr DropForm Forms[] = {
    {.name = "DOOR.SYS, six lines or the long form", .check = DoorSys},
    {.name = "DOOR32.SYS", .check = Door32Sys},
    {.name = "DORINFO1.DEF", .check = DorInfoDef},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fake::Reset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const DropForm& form = Forms[data[0] % (sizeof Forms / sizeof Forms[0])];
  form.check(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}
