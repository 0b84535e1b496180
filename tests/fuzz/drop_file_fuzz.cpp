// The drop file in every form the door reads. The first byte picks the form, the rest is the file.
// Whatever the file holds, reading it ends normally and gives settings that agree with each other
// and with the form's own rule.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/caller_link.h"
#include "door/drop_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_platform.h"

namespace {

// Reads the drop file of these bytes; false when the door ended instead.
bool Read(const char* name, const std::string& bytes, CallSettings& settings) {
  fake::WriteFile(name, bytes);
  int status = fake::RunUntilExit(ReadDropFile);
  settings = Settings;
  return status == -1;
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
  FUZZ_CHECK(Read("DOOR.SYS", bytes, whole), "reading DOOR.SYS ended the door");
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
  FUZZ_CHECK(Read("DOOR.SYS", group, last), "reading the last group ended the door");
  FUZZ_CHECK(Same(whole, last), "the last group does not decide");
}

struct DropForm {
  const char* name;
  void (*check)(const std::string& bytes);
};

// A form the door learns to read gets a row here and seeds of its own, whose first byte is its row.
constexpr DropForm Forms[] = {
    {.name = "DOOR.SYS, six lines or the long form", .check = DoorSys},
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
