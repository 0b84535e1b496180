// The unit tests' platform: a virtual clock (Delay advances it without sleeping, and each read of the
// clock by a microsecond), a recorded local console, a scripted local keyboard, a scripted caller
// line, and an Exit that unwinds to the test.
// Files and the environment are the real Linux ones, in a fresh temporary directory.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

// Thrown by platform::Exit after the release hook ran; the test catches it.
struct ExitCalled {
  int status;
};

struct Console {
  std::string echo;      // every byte through ConsoleEcho
  std::string messages;  // ConsoleMessage texts, each followed by "\n"
  std::function<void()> onMessage;  // runs as each message is written, to look at the files then
  std::string answers;   // ConsoleAnswer texts, each followed by "\n"
  std::string changes;   // RecordChange texts (the change log), each followed by "\n"
  const char* callEnd = nullptr;  // what SayHowTheCallEnds said last
  int clears = 0;
  std::deque<std::string> keyboard;  // lines the sysop types; none left means the input has ended
  bool keyboardFails = false;
};

// A caller on the line. Bytes become receivable when the virtual clock reaches their time; those that
// come once the carrier has gone are not the caller's, and the line drops them, as every line does.
struct CallerLine {
  struct Arrival {
    uint64_t atMs;
    uint8_t byte;
  };
  std::deque<Arrival> arrivals;
  std::string sent;  // every byte given to send() or taken by sendAtOnce()
  // The most bytes one sendAtOnce takes, as a socket with room does; 0 (a UART) sends each on its own.
  uint16_t takesAtOnce = 0;
  int runsTaken = 0;  // sendAtOnce calls that took any
  uint64_t carrierUntilMs = UINT64_MAX;
  bool ctsHigh = true;
  bool transmitterReady = true;
  bool present[3] = {false, true, false};
  int opens = 0, closes = 0;
  int openedIndex = 0;
  uint8_t parameters = 0;
  void (*receive)(uint8_t) = nullptr;

  // Queue keys typed at a time (defaults to: now).
  void Type(const std::string& keys, uint64_t atMs = 0);
};

// What a DOOR32.SYS asked of the line, and what the platform answers.
struct Door32Line {
  int commType = -1;  // -1: never asked
  int32_t handle = 0;
  uint16_t result = 0;
  bool connected = false;  // whether the handle is a caller's connection: comm type 0 is then remote
};

extern Console TheConsole;
extern std::vector<std::string> Arguments;  // the command line, the program's name left out
extern Door32Line TheDoor32Line;
extern CallerLine TheCaller;
extern uint64_t NowMs;
extern uint16_t MicrosecondsIntoMs;  // the clock's reads add microseconds to NowMs
extern platform::LocalTime Today;    // the local date and time of day, as Reset sets it

// Time passes without a delay, as in the machine's own busy work.
void Spend(uint32_t microseconds);

// Installs a line other than the scripted caller (the simulated PC's UART), or nullptr for the caller.
void UseLine(const platform::Line* line);

// Fresh console, caller, clock and line, and a fresh temporary working directory.
void Reset();

// Runs body; returns the exit status, or -1 when body returned without ending the program.
int RunUntilExit(const std::function<void()>& body);

// Writes a file in the current (temporary) directory.
void WriteFile(const std::string& name, const std::string& bytes);
std::string ReadFile(const std::string& name);
// The Linux platform's line after a report: the file that failed, a name in the current directory,
// and the system's reason.
std::string FailureNote(const std::string& name, const std::string& reason);

}  // namespace fake
