// The telnet:N line: as fd:N, speaking telnet (telnet.h). A 0xFF sent goes out doubled. The door
// starts no negotiation and answers none: the board set the session up before it handed the socket
// over, the caller's replies to the board may still arrive, and answering one of them could undo what
// the board agreed (a refusal of ECHO, for one, turns the caller's local echo back on).
#include <cstring>

#include "platform/posix/output.h"
#include "platform/posix/pacing.h"
#include "platform/posix/port_driver.h"
#include "platform/posix/telnet.h"

namespace posix {
namespace {

int Fd = -1;
TelnetReader Reader;

bool Select(const char* value, bool* usable) { return SelectDescriptor(value, "telnet:", &Fd, usable); }

void Filter(const uint8_t* bytes, int count, void (*receive)(uint8_t)) { TelnetRead(Reader, bytes, count, receive); }

void Open(uint8_t, void (*receive)(uint8_t)) {
  Reader = TelnetReader();
  StartReceiver({Fd, receive, Filter});
  OpenLineOutput(Fd, LineWait::WhileTaking);
}

// A 0xFF byte goes out as two.
bool TransmitterReady() { return LineHasRoom(2); }

void Send(uint8_t byte) {
  const uint8_t doubled[2] = {byte, byte};
  Put(Fd, doubled, byte == TelnetIac ? 2 : 1);
}

// The bytes before the first 0xFF; that one goes on its own, doubled.
uint16_t SendAtOnce(const uint8_t* bytes, uint16_t count) {
  const void* iac = std::memchr(bytes, TelnetIac, count);
  uint16_t plain = iac ? static_cast<uint16_t>(static_cast<const uint8_t*>(iac) - bytes) : count;
  return PutUntilHangUp(Fd, bytes, plain);
}

}  // namespace

const PortDriver TelnetDriver = {.select = Select,
                                 .open = Open,
                                 .raiseControl = NoControl,
                                 .modemStatus = UpUntilHangUp,
                                 .transmitterReady = TransmitterReady,
                                 .send = Send,
                                 .sendAtOnce = SendAtOnce,
                                 .close = StopLine,
                             .carrierOnlyByLooking = AlwaysOff};

}  // namespace posix
