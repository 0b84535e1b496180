// The lines of a Linux machine: PHONEDOOR_COM1 and PHONEDOOR_COM2 say which driver each port is on,
// the way the BIOS data area says where a PC's ports are.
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

const char* PortValue(int16_t index) {
  const char* value = std::getenv(index == 2 ? "PHONEDOOR_COM2" : "PHONEDOOR_COM1");
  if (value == nullptr) return index == 2 ? "absent" : "idle";
  return value;
}

const PortDriver* Resolve(int16_t index) {
  PortSlot& slot = Slots[index == 2];
  if (slot.resolved) return slot.driver;
  slot.resolved = true;
  const char* value = PortValue(index);
  if (value[0] == '\0' || std::string_view(value) == "absent") return nullptr;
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
bool ClearToSend() { return Active->clearToSend(); }
bool TransmitterReady() { return Active->transmitterReady(); }
void Send(uint8_t byte) { Active->send(byte); }
bool Carrier() { return Active->carrier(); }
void Close() { Active->close(); }

constexpr platform::Line PosixLine = {.present = Present,
                                      .answers = Answers,
                                      .open = Open,
                                      .raiseControl = RaiseControl,
                                      .clearToSend = ClearToSend,
                                      .transmitterReady = TransmitterReady,
                                      .send = Send,
                                      .carrier = Carrier,
                                      .close = Close};

}  // namespace
}  // namespace posix

const platform::Line& platform::MachineLine() { return posix::PosixLine; }
