// The telnet reader; see telnet.h. Nothing is answered here: the line answers no negotiation.
#include "platform/posix/telnet.h"

namespace posix {
namespace {

constexpr uint8_t Nul = 0, Lf = 10, Cr = 13;
constexpr uint8_t Se = 240, Sb = 250, Will = 251, Dont = 254;

using State = TelnetReader::State;

void ReadData(TelnetReader& reader, uint8_t byte, void (*receive)(uint8_t)) {
  bool endsCr = reader.afterCr && (byte == Nul || byte == Lf);
  reader.afterCr = byte == Cr;
  if (!endsCr) receive(byte);
}

// After IAC: a doubled IAC is a 0xFF of data; WILL, WONT, DO and DONT name one option more; SB opens a
// sub-negotiation; every other command is one byte and means nothing to the door.
State ReadCommand(TelnetReader& reader, uint8_t byte, void (*receive)(uint8_t)) {
  if (byte == TelnetIac) {
    ReadData(reader, byte, receive);
    return State::Data;
  }
  if (byte >= Will && byte <= Dont) return State::Option;
  if (byte == Sb) return State::Sub;
  return State::Data;
}

// Inside a sub-negotiation only IAC SE ends it; IAC IAC is a 0xFF of its data.
State ReadSubCommand(uint8_t byte) { return byte == Se ? State::Data : State::Sub; }

}  // namespace

void TelnetRead(TelnetReader& reader, const uint8_t* bytes, int count, void (*receive)(uint8_t)) {
  for (int i = 0; i < count; i++) {
    uint8_t byte = bytes[i];
    switch (reader.state) {
      case State::Data:
        if (byte == TelnetIac) reader.state = State::Command;
        else ReadData(reader, byte, receive);
        break;
      case State::Command: reader.state = ReadCommand(reader, byte, receive); break;
      case State::Option: reader.state = State::Data; break;
      case State::Sub: if (byte == TelnetIac) reader.state = State::SubCommand; break;
      case State::SubCommand: reader.state = ReadSubCommand(byte); break;
    }
  }
}

}  // namespace posix
