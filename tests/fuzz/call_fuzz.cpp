// A whole call on the unit tests' platform, driven by the fuzz bytes: the drop file, the starting
// PHONE.LST, a read-only directory file or a blocked work file, and what the caller types, when, and
// when the carrier drops. After the call:
//  - no control byte the caller typed went out (the door's own "\b \b", colours and line ends aside)
//    or into a stored line;
//  - every line that left the directory file has the name of an answer the caller gave;
//  - after a failure the directory file is whole: untouched when it is read-only, every line kept
//    when no delete could finish, and no work file left behind.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "phonedir/listings.h"
#include "phonedir/main.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_platform.h"

namespace {

namespace fs = std::filesystem;

// The escape byte of the key script: 0xFF 0xFF is a typed 0xFF, 0xFF 0xFE drops the carrier, and
// 0xFF n waits n quarter seconds before the next key.
constexpr uint8_t Escape = 0xFF, CarrierDrop = 0xFE;
constexpr uint64_t QuarterSecond = 250;
// Fewer than the receive ring holds, so that every typed byte reaches the door.
constexpr size_t MostKeys = 2000;

const char* const DropFiles[] = {
    "COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n",   // remote, ANSI
    "COM1:\r\n1\r\n2400\r\n30\r\nNG\r\nNODE 1\r\n",  // remote, plain
    "COM0:\r\n0\r\n0\r\n30\r\nG\r\nLOCAL\r\n",       // local call: the keys are the keyboard's lines
};

struct Call {
  std::string doorSys, directory;
  bool directoryExists = true, readOnly = false, workFileBlocked = false;
  std::string keys;  // every byte the caller types, in order
};

Call Script(fuzz::Input& input) {
  Call call;
  uint8_t flags = input.Byte();
  size_t drop = flags & 3;
  call.doorSys = drop < 3 ? DropFiles[drop] : input.Text(256);
  call.readOnly = flags & 4;
  call.workFileBlocked = flags & 8;
  call.directoryExists = !(flags & 16);
  call.directory = input.Text(4096);
  uint64_t at = 0;
  while (!input.Empty() && call.keys.size() < MostKeys) {
    uint8_t byte = input.Byte();
    if (byte == Escape && !input.Empty()) {
      uint8_t next = input.Byte();
      if (next == CarrierDrop) fake::TheCaller.carrierUntilMs = std::min(fake::TheCaller.carrierUntilMs, at);
      if (next != Escape) {
        if (next != CarrierDrop) at += next * QuarterSecond;
        continue;
      }
    }
    fake::TheCaller.Type(std::string(1, static_cast<char>(byte)), at);
    call.keys.push_back(static_cast<char>(byte));
  }
  return call;
}

std::vector<std::string> Split(const std::string& keys) {
  std::vector<std::string> answers(1);
  for (char c : keys) {
    if (c == '\r') answers.emplace_back();
    else answers.back().push_back(c);
  }
  return answers;
}

void SetUpFiles(const Call& call) {
  fake::WriteFile("DOOR.SYS", call.doorSys);
  if (call.directoryExists) fake::WriteFile("PHONE.LST", call.directory);
  if (call.readOnly && call.directoryExists) chmod("PHONE.LST", 0444);
  if (call.workFileBlocked) fs::create_directory("TEMP.lst");
  for (const std::string& line : Split(call.keys)) fake::TheConsole.keyboard.push_back(line);
}

// What the caller or the sysop sees may hold the door's own control bytes only: CR, LF, a colour or
// cursor sequence, and the "\b \b" that rubs out a character.
void CheckShown(const std::string& out, const char* what) {
  for (size_t i = 0; i < out.size(); i++) {
    unsigned char c = out[i];
    if (!fuzz::IsControl(c) || c == '\r' || c == '\n') continue;
    if (c == '\b' && out.compare(i, 3, "\b \b") == 0) {
      i += 2;
      continue;
    }
    FUZZ_CHECK(c == 27 && i + 1 < out.size() && out[i + 1] == '[', what);
    size_t end = i + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) end++;
    FUZZ_CHECK(end < out.size() && ((out[end] >= 'A' && out[end] <= 'Z') || (out[end] >= 'a' && out[end] <= 'z')), what);
    i = end;
  }
}

// The name key a delete compares with the first 20 characters of a line, for an answer as a prompt
// takes it: rubbed out by backspace on the line, as typed at the keyboard.
std::string Key(std::string answer) {
  answer.resize(std::min<size_t>(answer.size(), 20));
  for (char& c : answer)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  answer.resize(20, ' ');
  return answer;
}

std::set<std::string> AnsweredKeys(const std::string& keys) {
  std::set<std::string> found;
  for (const std::string& typed : Split(keys)) {
    // As the door keeps an answer: an erase takes the last byte kept, and no control byte is kept.
    std::string rubbed;
    for (char c : typed) {
      if (c == '\b' || c == '\x7f') {
        if (!rubbed.empty()) rubbed.pop_back();
      } else if (!fuzz::IsControl(static_cast<unsigned char>(c))) {
        rubbed.push_back(c);
      }
    }
    found.insert(Key(rubbed.substr(0, 79)));
    found.insert(Key(typed));
  }
  return found;
}

std::map<std::string, int> Count(const std::vector<std::string>& lines) {
  std::map<std::string, int> counts;
  for (const std::string& line : lines) counts[line]++;
  return counts;
}

void CheckDirectory(const Call& call, int status) {
  if (!call.directoryExists) return;
  std::string after = fake::ReadFile("PHONE.LST");
  if (call.readOnly) FUZZ_CHECK(after == call.directory, "a read-only directory file changed");
  std::map<std::string, int> before = Count(fuzz::DosLines(call.directory, true));
  std::map<std::string, int> now = Count(fuzz::DosLines(after, true));
  std::set<std::string> keys = AnsweredKeys(call.keys);
  for (const auto& [line, count] : before) {
    if (now[line] >= count) continue;
    FUZZ_CHECK(!call.workFileBlocked, "a line was lost though no delete could finish");
    FUZZ_CHECK(line.size() >= 20 && keys.count(line.substr(0, 20)), "a delete lost a line of another name");
  }
  for (const auto& [line, count] : now) {
    if (count <= before[line]) continue;
    for (unsigned char c : line) FUZZ_CHECK(!fuzz::IsControl(c), "a control byte was stored");
  }
  FUZZ_CHECK(status == 0 || status == 5, "an unexpected exit status");
  FUZZ_CHECK(call.workFileBlocked || !fs::exists("TEMP.lst"), "the work file was left behind");
}

// Files the door left open when a way out ended the call are closed, as the end of the program would.
constexpr int DescriptorsWatched = 64;

std::vector<bool> OpenDescriptors() {
  std::vector<bool> open(DescriptorsWatched);
  for (int fd = 0; fd < DescriptorsWatched; fd++) open[fd] = fcntl(fd, F_GETFD) != -1;
  return open;
}

void CloseLeftOpen(const std::vector<bool>& before) {
  for (int fd = 0; fd < DescriptorsWatched; fd++)
    if (!before[fd] && fcntl(fd, F_GETFD) != -1) close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PATH", "", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake::Reset();
  std::vector<bool> before = OpenDescriptors();
  fuzz::Input input(data, size);
  Call call = Script(input);
  SetUpFiles(call);
  int status = fake::RunUntilExit(PhoneDoorMain);
  CloseLeftOpen(before);
  FUZZ_CHECK(status >= 0, "the door returned without ending");
  CheckShown(fake::TheCaller.sent, "a typed control byte went to the caller");
  CheckShown(fake::TheConsole.echo, "a typed control byte went to the local screen");
  CheckDirectory(call, status);
  return 0;
}
