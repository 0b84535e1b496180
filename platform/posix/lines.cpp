// The lines of a Linux machine: PHONEDOOR_COM1 and PHONEDOOR_COM2 say which driver each port is on,
// the way the BIOS data area says where a PC's ports are. A line named by --line is both ports at once,
// whatever the drop file and the variables say. Otherwise a DOOR32.SYS that hands over a telnet
// connection puts the first port on it, whatever PHONEDOOR_COM1 says. A port that is not there, or a
// remote call on a first port left at its default, is told on standard error with what to set.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/console.h"
#include "platform/posix/line_connect.h"
#include "platform/posix/messages.h"
#include "platform/posix/output.h"
#include "platform/posix/pacing.h"
#include "platform/posix/port_driver.h"
#include "platform/posix/wake.h"

namespace posix {
namespace {

// Tried in order; the first that selects the value drives the port.
const PortDriver* const Drivers[] = {&IdleDriver, &FdDriver, &TelnetDriver, &StdioDriver, &SerialDriver};

struct PortSlot {
  bool resolved = false;
  const PortDriver* driver = nullptr;
};
PortSlot Slots[2];
const PortDriver* Active = nullptr;

// The line --line named, in place of both ports' values.
char Named[256] = "";
// The first port's value when a DOOR32.SYS handed a connection over: "telnet:N".
char HandedOver[24] = "";
// The first port is the idle modem only because PHONEDOOR_COM1 is not set; a remote call on it
// reaches nobody, which the sysop is told the first time the door sends.
bool IdleByDefault = false;
bool IdleToldOf = false;

constexpr char LineValues[] = "a serial device such as /dev/ttyS0, fd:N, telnet:N, stdio or connect:HOST:PORT";

const char* VariableName(int16_t index) { return index == 2 ? "PHONEDOOR_COM2" : "PHONEDOOR_COM1"; }

// The port's value as the sysop or the board gave it; nullptr when its variable is not set.
const char* GivenValue(int16_t index) {
  if (Named[0] != '\0') return Named;
  if (index == 1 && HandedOver[0] != '\0') return HandedOver;
  return std::getenv(VariableName(index));
}

const char* PortValue(int16_t index) {
  const char* value = GivenValue(index);
  IdleByDefault = value == nullptr && index == 1;
  return value ? value : index == 2 ? "absent" : "idle";
}

// The second port is looked up only when the drop file names it, the first at every start.
void TellAbsent(int16_t index) {
  if (Named[0] != '\0')
    return Tell("phonedoor: the line is absent (--line %s); the door ends. Give --line the caller's line: %s", Named,
                LineValues);
  const char* name = VariableName(index);
  const char* value = std::getenv(name);
  Tell("phonedoor: COM%d is absent (%s%s%s); %s. Set %s to %s line: %s", index, name, value ? "=" : " not set",
       value ? value : "", index == 2 ? "the call goes to COM1" : "the door ends", name,
       index == 2 ? "the second port's" : "the caller's", LineValues);
}

const PortDriver* Resolve(int16_t index) {
  PortSlot& slot = Slots[index == 2 && Named[0] == '\0'];
  if (slot.resolved) return slot.driver;
  slot.resolved = true;
  const char* value = PortValue(index);
  if (value[0] == '\0' || std::string_view(value) == "absent") {
    TellAbsent(index);
    return nullptr;
  }
  char connected[24];
  if (ConnectLine(value, connected, sizeof connected)) value = connected;
  for (const PortDriver* driver : Drivers) {
    bool usable = false;
    if (!driver->select(value, &usable)) continue;
    slot.driver = usable ? driver : nullptr;
    return slot.driver;
  }
  if (Named[0] != '\0') Tell("phonedoor: --line %s is not a line this door knows; the port is absent", value);
  else Tell("phonedoor: PHONEDOOR_COM%d=%s is not a line this door knows; the port is absent", index, value);
  return nullptr;
}

bool Present(int16_t index) { return Resolve(index) != nullptr; }
bool Answers(int16_t index) { return Resolve(index) != nullptr; }
void Open(int16_t index, uint8_t parameters, void (*receive)(uint8_t)) {
  Active = Resolve(index);
  Active->open(parameters, receive);
  // A board may hand its connection over as standard output too: the echo would reach the caller.
  if (Active != &StdioDriver && SharesTheLine(STDOUT_FILENO)) SetStdoutRole(StdoutRole::Line);
}
// Every byte's handshake begins here, as a PC's begins with its write of the modem control register;
// a stop signal ends the door at the next byte, or at the next look of a handshake wait.
void RaiseControl() {
  EndIfStopped();
  StartLineHandshake();
  Active->raiseControl();
}
uint8_t ModemStatus() {
  EndIfStopped();
  return Active->modemStatus();
}
bool TransmitterReady() { return Active->transmitterReady(); }
void TellIdleByDefault() {
  if (!IdleByDefault || IdleToldOf) return;
  IdleToldOf = true;
  Tell("phonedoor: a remote call, but PHONEDOOR_COM1 is not set: COM1 is an idle modem with no caller."
       " Set PHONEDOOR_COM1 to the caller's line: %s", LineValues);
}
// The driver's own carrier reads came just before.
bool Send(uint8_t byte) {
  TellIdleByDefault();
  Active->send(byte);
  return true;
}
uint16_t SendAtOnce(const uint8_t* bytes, uint16_t count) {
  EndIfStopped();
  TellIdleByDefault();
  return Active->sendAtOnce(bytes, count);
}
void Close() { Active->close(); }

constexpr platform::Line PosixLine = {.present = Present,
                                      .answers = Answers,
                                      .open = Open,
                                      .raiseControl = RaiseControl,
                                      .modemStatus = ModemStatus,
                                      .transmitterReady = TransmitterReady,
                                      .send = Send,
                                      .sendAtOnce = SendAtOnce,
                                      .close = Close};

bool SameFile(int one, int other) {
  struct stat a, b;
  return fstat(one, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A board's connection to its caller; a descriptor left open on anything else (a file, a listening
// socket) would be read as keys and written over with screens.
bool IsConnectedSocket(int32_t handle) {
  sockaddr_storage peer;
  socklen_t length = sizeof peer;
  return handle >= 0 && getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

}  // namespace

bool CarrierOnlyByLooking() { return Active && Active->carrierOnlyByLooking(); }

// The first port's line: standard input and output for stdio, the descriptor of fd:N and telnet:N.
// A socket that is standard input as well is a caller's connection before any drop file says so.
bool SharesTheLine(int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) && SameFile(fd, STDIN_FILENO)) return true;
  const char* value = GivenValue(1);
  if (value == nullptr) return false;
  if (std::string_view(value) == "stdio") return SameFile(fd, STDIN_FILENO) || SameFile(fd, STDOUT_FILENO);
  int line = -1;
  for (std::string_view prefix : {"fd:", "telnet:"})
    if (std::string_view(value).starts_with(prefix) && ParseDescriptor(value + prefix.size(), &line))
      return SameFile(fd, line);
  return false;
}

}  // namespace posix

const platform::Line& platform::MachineLine() { return posix::PosixLine; }

uint16_t platform::NameLine(const char* value) {
  if (std::strlen(value) >= sizeof posix::Named) return ErrPathNotFound;
  std::snprintf(posix::Named, sizeof posix::Named, "%s", value);
  return ErrNone;
}

uint16_t platform::PrepareDoor32Line(uint16_t commType, int32_t handle, bool* remote) {
  bool connected = posix::IsConnectedSocket(handle);
  *remote = commType != 0 || connected;
  if (commType == 1 || !*remote || posix::Named[0] != '\0') return ErrNone;
  if (!connected) return ErrInvalidHandle;
  std::snprintf(posix::HandedOver, sizeof posix::HandedOver, "telnet:%d", static_cast<int>(handle));
  return ErrNone;
}
