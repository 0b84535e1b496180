// The idle line: a modem with no caller. Always clear to send and ready, what is sent goes nowhere,
// no carrier, nothing received. It lets a local call run on a machine without a serial port.
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/port_driver.h"

namespace posix {
namespace {

bool Select(const char* value, bool* usable) {
  *usable = true;
  return std::string_view(value) == "idle";
}
void Open(uint8_t, void (*)(uint8_t)) {}
uint8_t NoCarrier() { return platform::ClearToSend; }
void Drop(uint8_t) {}
uint16_t DropAll(const uint8_t*, uint16_t count) { return count; }

}  // namespace

const PortDriver IdleDriver = {.select = Select,
                               .open = Open,
                               .raiseControl = NoControl,
                               .modemStatus = NoCarrier,
                               .transmitterReady = AlwaysOn,
                               .send = Drop,
                               .sendAtOnce = DropAll,
                               .close = NoControl,
                             .carrierOnlyByLooking = AlwaysOff};

}  // namespace posix
