// The unit tests' platform; see fake_platform.h.
#include "tests/support/fake_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "door/dialogue.h"

namespace fake {

// Keeps a test's clock, console, arguments and caller line in globals that the test fills in
// beforehand and looks at afterwards. Delay and Spend move the clock and then call Deliver, so the
// caller's bytes reach the program's receiver inside those calls, with no thread or interrupt.
// IdleWait and Ticks go through the same two. Exit throws instead of ending the process, and
// RunUntilExit turns that into a status. The globals outlive a test, so Reset has to come before
// the next one is set up.
Console TheConsole;
std::vector<std::string> Arguments;
Door32Line TheDoor32Line;
CallerLine TheCaller;
uint64_t NowMs = 0;
uint16_t MicrosecondsIntoMs = 0;
platform::LocalTime Today;

namespace {

const platform::Line* Installed = nullptr;
void (*ReleaseHook)() = nullptr;
void (*CleanupHook)() = nullptr;

// Hands over the bytes that have come due, front of the queue first. It stops at the first byte
// not yet due, so keys typed for 100 ms after others typed for 500 ms wait until 500.
void Deliver() {
  while (!TheCaller.arrivals.empty() && TheCaller.arrivals.front().atMs <= NowMs) {
    uint8_t byte = TheCaller.arrivals.front().byte;
    // The byte's own time counts, not the clock's: with the carrier until 100, a byte due at 90
    // still arrives when one long delay takes the clock to 200, and a byte due at 100 is dropped.
    bool carrier = TheCaller.arrivals.front().atMs < TheCaller.carrierUntilMs;
    // Taken off the queue before the receiver runs, so that a receiver that moves the clock, and
    // so re-enters Deliver, does not get the same byte again.
    TheCaller.arrivals.pop_front();
    if (TheCaller.receive && carrier) TheCaller.receive(byte);
  }
}

// index must be 0, 1 or 2, the entries that present has.
bool Present(int16_t index) { return TheCaller.present[index]; }
void Open(int16_t index, uint8_t parameters, void (*receive)(uint8_t)) {
  TheCaller.opens++;
  TheCaller.openedIndex = index;
  TheCaller.parameters = parameters;
  TheCaller.receive = receive;
  // Keys that came due before the line was open are received here, before Open returns.
  Deliver();
}
void RaiseControl() {}
uint8_t ModemStatus() {
  bool carrier = NowMs < TheCaller.carrierUntilMs;
  return (TheCaller.ctsHigh ? platform::ClearToSend : 0) | (carrier ? platform::CarrierDetect : 0);
}
bool TransmitterReady() { return TheCaller.transmitterReady; }
bool Send(uint8_t byte) {
  TheCaller.sent.push_back(static_cast<char>(byte));
  return true;
}
uint16_t SendAtOnce(const uint8_t* bytes, uint16_t count) {
  // Offered 10 bytes with takesAtOnce at 4, it records and returns 4; the other 6 are the sender's
  // to offer again. With takesAtOnce at 0 it takes none and runsTaken stays as it was.
  uint16_t taken = count < TheCaller.takesAtOnce ? count : TheCaller.takesAtOnce;
  TheCaller.sent.append(reinterpret_cast<const char*>(bytes), taken);
  if (taken > 0) TheCaller.runsTaken++;
  return taken;
}
void Close() {
  TheCaller.closes++;
  TheCaller.receive = nullptr;
}

constexpr platform::Line ScriptedLine = {.present = Present,
                                         .answers = Present,
                                         .open = Open,
                                         .raiseControl = RaiseControl,
                                         .modemStatus = ModemStatus,
                                         .transmitterReady = TransmitterReady,
                                         .send = Send,
                                         .sendAtOnce = SendAtOnce,
                                         .close = Close};

std::filesystem::path WorkDirectory;

}  // namespace

void CallerLine::Type(const std::string& keys, uint64_t atMs) {
  // A time already past becomes the present: with the clock at 300, the default 0 queues the keys
  // for 300. They are then judged against the carrier at 300, not at 0.
  for (char c : keys) arrivals.push_back({std::max(atMs, NowMs), static_cast<uint8_t>(c)});
  // On a closed line the keys stay queued, as delivering them with no receiver would lose them.
  if (receive) Deliver();
}

void UseLine(const platform::Line* line) { Installed = line; }

void Spend(uint32_t microseconds) {
  // Whole milliseconds are carried into NowMs, which keeps MicrosecondsIntoMs below 1000: at 999,
  // spending 1 adds a millisecond and leaves 0.
  uint32_t total = MicrosecondsIntoMs + microseconds;
  NowMs += total / 1000;
  MicrosecondsIntoMs = static_cast<uint16_t>(total % 1000);
  Deliver();
}

void Reset() {
  TheConsole = Console{};
  Arguments.clear();
  TheDoor32Line = Door32Line{};
  TheCaller = CallerLine{};
  NowMs = 0;
  MicrosecondsIntoMs = 0;
  Today = {{20, 27, 1, 2, 9, 5, 7}};
  Installed = nullptr;
  ReleaseHook = nullptr;
  CleanupHook = nullptr;
  // The directory is named once per process; later resets empty it and use it again.
  if (WorkDirectory.empty()) {
    // TMPDIR may name a memory file system, for runs that make many files.
    const char* top = std::getenv("TMPDIR");
    std::string pattern = std::string(top && *top ? top : "/tmp") + "/phonedoor-test-XXXXXX";
    WorkDirectory = mkdtemp(pattern.data());
  }
  // Step out first, so that the process does not stand in the directory being removed.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(WorkDirectory);
  std::filesystem::create_directories(WorkDirectory);
  std::filesystem::current_path(WorkDirectory);
}

// -1 cannot be mistaken for an exit status, since Exit takes a uint8_t.
int RunUntilExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
  return -1;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as empty, so the result does not tell a missing file from an
// empty one.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string FailureNote(const std::string& name, const std::string& reason) {
  return "phonedoor: " + std::filesystem::current_path().string() + "/" + name + ": " + reason + "\n";
}

}  // namespace fake

namespace platform {

void ConsoleEcho(uint8_t c) { fake::TheConsole.echo.push_back(static_cast<char>(c)); }
void ConsoleEcho(const uint8_t* bytes, uint16_t count) {
  fake::TheConsole.echo.append(reinterpret_cast<const char*>(bytes), count);
}
void ConsoleMessage(const char* text) {
  fake::TheConsole.messages += std::string(text) + "\n";
  // Runs after the text is stored, so the hook can already find it in messages.
  if (fake::TheConsole.onMessage) fake::TheConsole.onMessage();
}
void ConsoleAnswer(const char* text) { fake::TheConsole.answers += std::string(text) + "\n"; }
void ConsoleClear() { fake::TheConsole.clears++; }

uint16_t ArgumentCount() { return static_cast<uint16_t>(fake::Arguments.size()); }
// Returns the argument's full length but copies at most cap characters and adds no terminator: 12
// characters with a cap of 8 copy 8 and return 12, which shows the cut.
uint16_t GetArgument(uint16_t n, char* out, uint16_t cap) {
  if (n >= fake::Arguments.size()) return 0;
  const std::string& argument = fake::Arguments[n];
  argument.copy(out, cap);
  return static_cast<uint16_t>(argument.size());
}

KeyboardLine ConsoleReadLine(uint8_t* out, uint16_t cap, uint16_t* length) {
  *length = 0;
  if (fake::TheConsole.keyboardFails) return KeyboardLine::Failed;
  if (fake::TheConsole.keyboard.empty()) return KeyboardLine::Ended;
  std::string line = fake::TheConsole.keyboard.front();
  fake::TheConsole.keyboard.pop_front();
  // What does not fit in cap is dropped, not kept for the next read.
  for (char c : line)
    if (*length < cap) out[(*length)++] = static_cast<uint8_t>(c);
  return KeyboardLine::Typed;
}

void Delay(uint16_t ms) {
  fake::NowMs += ms;
  fake::Deliver();
}

// As the PC's: 50 ms a look, 600 of them.
bool IdleWait(uint16_t emptyPolls, bool) {
  Delay(PollInterval);
  // emptyPolls counts from 0, so with a limit of 600 the look at 599 is the first to return false.
  // The delay has passed by then in either case.
  return emptyPolls + 1 < PollLimit;
}

// A read of the clock takes a microsecond, so that a wait on it comes to an end.
uint16_t Ticks() {
  fake::Spend(1);
  // Worked out in 64 bits from the whole time, so no rounding adds up; the result wraps at 65536,
  // and waits have to compare differences of 16 bits.
  return static_cast<uint16_t>((fake::NowMs * 1000 + fake::MicrosecondsIntoMs) / TickMicroseconds);
}

LocalTime Now() { return fake::Today; }

void RecordChange(const char* text) { fake::TheConsole.changes += std::string(text) + "\n"; }
void SayHowTheCallEnds(const char* how) { fake::TheConsole.callEnd = how; }

void SetReleaseHook(void (*hook)()) { fake::ReleaseHook = hook; }
void RunReleaseHook() {
  if (fake::ReleaseHook) fake::ReleaseHook();
}
void SetCleanupHook(void (*hook)()) { fake::CleanupHook = hook; }
void RunCleanupHook() {
  void (*hook)() = fake::CleanupHook;
  // Cleared before the call, so that a cleanup hook that itself ends in Exit is not run a second
  // time.
  fake::CleanupHook = nullptr;
  if (hook) hook();
}
// The throw has to pass through the code under test, so a noexcept function or a catch-all on the
// way would keep it from RunUntilExit.
void Exit(uint8_t status) {
  RunCleanupHook();
  RunReleaseHook();
  throw fake::ExitCalled{status};
}

const Line& MachineLine() { return fake::Installed ? *fake::Installed : fake::ScriptedLine; }

// The command line's unit tests are end to end: what it hands over is taken, and goes nowhere.
uint16_t NameLine(const char*) { return ErrNone; }
uint16_t NameLog(const char*) { return ErrNone; }
const char* ConfiguredValue(const char*, const char**) { return nullptr; }

// Any comm type but 0 is remote; 0 is remote only when the test has set connected. remote is
// written even when result is an error.
uint16_t PrepareDoor32Line(uint16_t commType, int32_t handle, bool* remote) {
  fake::TheDoor32Line.commType = commType;
  fake::TheDoor32Line.handle = handle;
  *remote = commType != 0 || fake::TheDoor32Line.connected;
  return fake::TheDoor32Line.result;
}

}  // namespace platform
