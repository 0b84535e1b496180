// The fd:N line: a descriptor inherited from the board (a connected socket or a terminal), raw bytes
// both ways. The carrier holds until the far side closes.
#include "platform/posix/output.h"
#include "platform/posix/pacing.h"
#include "platform/posix/port_driver.h"

namespace posix {
namespace {

int Fd = -1;

bool Select(const char* value, bool* usable) { return SelectDescriptor(value, "fd:", &Fd, usable); }
void Open(uint8_t, void (*receive)(uint8_t)) {
  StartReceiver({Fd, receive, nullptr});
  OpenLineOutput(Fd, LineWait::WhileTaking);
}
void Send(uint8_t byte) { Put(Fd, &byte, 1); }
uint16_t SendAtOnce(const uint8_t* bytes, uint16_t count) { return PutUntilHangUp(Fd, bytes, count); }

}  // namespace

const PortDriver FdDriver = {.select = Select,
                             .open = Open,
                             .raiseControl = NoControl,
                             .modemStatus = UpUntilHangUp,
                             .transmitterReady = RoomForAByte,
                             .send = Send,
                             .sendAtOnce = SendAtOnce,
                             .close = StopLine,
                             .carrierOnlyByLooking = AlwaysOff};

}  // namespace posix
