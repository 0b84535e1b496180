// The stdio line: standard input and output are the line, raw, for boards that run a door on them.
// They are also the local console's, so the line takes them over when the door first sends on it: a
// local call never sends, and keeps them as its keyboard and screen. From then on standard output
// carries the caller's bytes and nothing else, and a terminal on standard input is in raw mode until
// the console's settings are put back on the way out.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

#include "platform/posix/console.h"
#include "platform/posix/messages.h"
#include "platform/posix/output.h"
#include "platform/posix/pacing.h"
#include "platform/posix/port_driver.h"

namespace posix {
namespace {

void (*Receive)(uint8_t) = nullptr;
bool Taken = false;

bool Select(const char* value, bool* usable) {
  if (std::string_view(value) != "stdio") return false;
  *usable = fcntl(STDIN_FILENO, F_GETFD) != -1 && fcntl(STDOUT_FILENO, F_GETFD) != -1;
  if (!*usable) Tell("phonedoor: standard input or output is closed; the port is absent");
  return true;
}

void Open(uint8_t, void (*receive)(uint8_t)) {
  Receive = receive;
  SetStdoutRole(StdoutRole::LineOpen);
}

void TakeOver() {
  Taken = true;
  termios raw;
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  SetStdoutRole(StdoutRole::Line);
  StartReceiver({STDIN_FILENO, Receive, nullptr});
  OpenLineOutput(STDOUT_FILENO, LineWait::WhileTaking);
}

void Send(uint8_t byte) {
  if (!Taken) TakeOver();
  Put(STDOUT_FILENO, &byte, 1);
}

uint16_t SendAtOnce(const uint8_t* bytes, uint16_t count) {
  if (!Taken) TakeOver();
  return PutUntilHangUp(STDOUT_FILENO, bytes, count);
}

void Close() {
  StopLine();
  Taken = false;
}

}  // namespace

const PortDriver StdioDriver = {.select = Select,
                                .open = Open,
                                .raiseControl = NoControl,
                                .modemStatus = UpUntilHangUp,
                                .transmitterReady = RoomForAByte,
                                .send = Send,
                                .sendAtOnce = SendAtOnce,
                                .close = Close,
                             .carrierOnlyByLooking = AlwaysOff};

}  // namespace posix
