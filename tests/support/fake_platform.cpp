// The unit tests' platform; see fake_platform.h.
#include "tests/support/fake_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fake {

Console TheConsole;
CallerLine TheCaller;
uint64_t NowMs = 0;

namespace {

const platform::Line* Installed = nullptr;
void (*ReleaseHook)() = nullptr;

void Deliver() {
  while (!TheCaller.arrivals.empty() && TheCaller.arrivals.front().atMs <= NowMs) {
    uint8_t byte = TheCaller.arrivals.front().byte;
    TheCaller.arrivals.pop_front();
    if (TheCaller.receive) TheCaller.receive(byte);
  }
}

bool Present(int16_t index) { return TheCaller.present[index]; }
void Open(int16_t index, uint8_t parameters, void (*receive)(uint8_t)) {
  TheCaller.opens++;
  TheCaller.openedIndex = index;
  TheCaller.parameters = parameters;
  TheCaller.receive = receive;
  Deliver();
}
void RaiseControl() {}
bool ClearToSend() { return TheCaller.ctsHigh; }
bool TransmitterReady() { return TheCaller.transmitterReady; }
void Send(uint8_t byte) { TheCaller.sent.push_back(static_cast<char>(byte)); }
bool Carrier() { return NowMs < TheCaller.carrierUntilMs; }
void Close() {
  TheCaller.closes++;
  TheCaller.receive = nullptr;
}

constexpr platform::Line ScriptedLine = {Present, Present, Open, RaiseControl, ClearToSend,
                                         TransmitterReady, Send, Carrier, Close};

std::filesystem::path WorkDirectory;

}  // namespace

void CallerLine::Type(const std::string& keys, uint64_t atMs) {
  for (char c : keys) arrivals.push_back({atMs, static_cast<uint8_t>(c)});
  if (receive) Deliver();
}

void UseLine(const platform::Line* line) { Installed = line; }

void Reset() {
  TheConsole = Console{};
  TheCaller = CallerLine{};
  NowMs = 0;
  Installed = nullptr;
  ReleaseHook = nullptr;
  if (WorkDirectory.empty()) {
    // TMPDIR may name a memory file system, for runs that make many files.
    const char* top = std::getenv("TMPDIR");
    std::string pattern = std::string(top && *top ? top : "/tmp") + "/phonedoor-test-XXXXXX";
    WorkDirectory = mkdtemp(pattern.data());
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(WorkDirectory);
  std::filesystem::create_directories(WorkDirectory);
  std::filesystem::current_path(WorkDirectory);
}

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

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace fake

namespace platform {

void ConsoleEcho(uint8_t c) { fake::TheConsole.echo.push_back(static_cast<char>(c)); }
void ConsoleMessage(const char* text) { fake::TheConsole.messages += std::string(text) + "\n"; }
void ConsoleClear() { fake::TheConsole.clears++; }

KeyboardLine ConsoleReadLine(uint8_t* out, uint16_t cap, uint16_t* length) {
  *length = 0;
  if (fake::TheConsole.keyboardFails) return KeyboardLine::Failed;
  if (fake::TheConsole.keyboard.empty()) return KeyboardLine::Ended;
  std::string line = fake::TheConsole.keyboard.front();
  fake::TheConsole.keyboard.pop_front();
  for (char c : line)
    if (*length < cap) out[(*length)++] = static_cast<uint8_t>(c);
  return KeyboardLine::Typed;
}

void Delay(uint16_t ms) {
  fake::NowMs += ms;
  fake::Deliver();
}

void SetReleaseHook(void (*hook)()) { fake::ReleaseHook = hook; }
void RunReleaseHook() {
  if (fake::ReleaseHook) fake::ReleaseHook();
}
void Exit(uint8_t status) {
  RunReleaseHook();
  throw fake::ExitCalled{status};
}

const Line& MachineLine() { return fake::Installed ? *fake::Installed : fake::ScriptedLine; }

}  // namespace platform
