// The lines of a Linux machine: PHONEDOOR_COM1 and PHONEDOOR_COM2 say which driver each port is on,
// the way the BIOS data area says where a PC's ports are. A DOOR32.SYS that hands over a telnet
// connection puts the first port on it, whatever PHONEDOOR_COM1 says. A port that is not there, or a
// remote call on a first port left at its default, is told on standard error with what to set.
#include <fcntl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/output.h"
#include "platform/posix/port_driver.h"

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

// The first port's value when a DOOR32.SYS handed a connection over: "telnet:N".
char HandedOver[24] = "";
// The first port is the idle modem only because PHONEDOOR_COM1 is not set; a remote call on it
// reaches nobody, which the sysop is told the first time the door sends.
bool IdleByDefault = false;
bool IdleToldOf = false;

constexpr char LineValues[] = "a serial device such as /dev/ttyS0, fd:N, telnet:N or stdio";

const char* PortValue(int16_t index) {
  if (index == 1 && HandedOver[0] != '\0') return HandedOver;
  const char* value = std::getenv(index == 2 ? "PHONEDOOR_COM2" : "PHONEDOOR_COM1");
  if (value == nullptr) {
    IdleByDefault = index == 1;
    return index == 2 ? "absent" : "idle";
  }
  return value;
}

// The second port is looked up only when the drop file names it, the first at every start.
void TellAbsent(int16_t index) {
  const char* name = index == 2 ? "PHONEDOOR_COM2" : "PHONEDOOR_COM1";
  const char* value = std::getenv(name);
  std::fprintf(stderr, "phonedoor: COM%d is absent (%s%s%s); %s. Set %s to %s line: %s\n", index, name,
               value ? "=" : " not set", value ? value : "", index == 2 ? "the call goes to COM1" : "the door ends",
               name, index == 2 ? "the second port's" : "the caller's", LineValues);
}

const PortDriver* Resolve(int16_t index) {
  PortSlot& slot = Slots[index == 2];
  if (slot.resolved) return slot.driver;
  slot.resolved = true;
  const char* value = PortValue(index);
  if (value[0] == '\0' || std::string_view(value) == "absent") {
    TellAbsent(index);
    return nullptr;
  }
  for (const PortDriver* driver : Drivers) {
    bool usable = false;
    if (!driver->select(value, &usable)) continue;
    slot.driver = usable ? driver : nullptr;
    return slot.driver;
  }
  std::fprintf(stderr, "phonedoor: PHONEDOOR_COM%d=%s is not a line this door knows; the port is absent\n", index, value);
  return nullptr;
}

bool Present(int16_t index) { return Resolve(index) != nullptr; }
bool Answers(int16_t index) { return Resolve(index) != nullptr; }
void Open(int16_t index, uint8_t parameters, void (*receive)(uint8_t)) {
  Active = Resolve(index);
  Active->open(parameters, receive);
}
// Every byte's handshake begins here, as a PC's begins with its write of the modem control register.
void RaiseControl() {
  StartLineHandshake();
  Active->raiseControl();
}
uint8_t ModemStatus() { return Active->modemStatus(); }
bool TransmitterReady() { return Active->transmitterReady(); }
void TellIdleByDefault() {
  if (!IdleByDefault || IdleToldOf) return;
  IdleToldOf = true;
  std::fprintf(stderr, "phonedoor: a remote call, but PHONEDOOR_COM1 is not set: COM1 is an idle modem with no caller."
               " Set PHONEDOOR_COM1 to the caller's line: %s\n", LineValues);
}
void Send(uint8_t byte) {
  TellIdleByDefault();
  Active->send(byte);
}
uint16_t SendAtOnce(const uint8_t* bytes, uint16_t count) {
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

}  // namespace
}  // namespace posix

const platform::Line& platform::MachineLine() { return posix::PosixLine; }

uint16_t platform::PrepareDoor32Line(uint16_t commType, uint32_t handle) {
  if (commType != 2) return ErrNone;
  if (handle > INT_MAX || fcntl(static_cast<int>(handle), F_GETFD) == -1) return ErrInvalidHandle;
  std::snprintf(posix::HandedOver, sizeof posix::HandedOver, "telnet:%u", static_cast<unsigned>(handle));
  return ErrNone;
}
