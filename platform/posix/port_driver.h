// The Linux side of a serial port: each kind of line (idle, fd:N, and the others of the line table)
// is a PortDriver, chosen by the value of PHONEDOOR_COM1 or PHONEDOOR_COM2 (see lines.cpp).
#pragma once
#include <cstdint>

namespace posix {

struct PortDriver {
  // Takes the value of the port's variable. False when it is not this kind of line; *usable tells
  // whether it can be used (a device that opens, a descriptor that is open), after a message saying
  // why not on standard error.
  bool (*select)(const char* value, bool* usable);
  void (*open)(uint8_t parameters, void (*receive)(uint8_t byte));
  void (*raiseControl)();
  // As platform::Line's: CTS and DCD in one read.
  uint8_t (*modemStatus)();
  bool (*transmitterReady)();
  void (*send)(uint8_t byte);
  // As platform::Line's: the head of the run the line takes with no handshake of its own.
  uint16_t (*sendAtOnce)(const uint8_t* bytes, uint16_t count);
  void (*close)();
  // True when a lost carrier shows only to a look at the modem status lines (a serial device's DCD),
  // not as a hang-up that wakes a prompt's wait.
  bool (*carrierOnlyByLooking)();
};

extern const PortDriver IdleDriver;
extern const PortDriver FdDriver;
extern const PortDriver TelnetDriver;
extern const PortDriver StdioDriver;
extern const PortDriver SerialDriver;

// A receiver thread over a descriptor: every byte read goes through filter (which may hand any number
// of bytes on to receive) until the far side closes, which ends the carrier. The bytes read before
// the end are all in the ring by the time ReceiverHungUp is true.
struct Receiver {
  int fd = -1;
  void (*receive)(uint8_t byte) = nullptr;
  // Turns the bytes read into the bytes received; nullptr passes them as they are.
  void (*filter)(const uint8_t* bytes, int count, void (*receive)(uint8_t)) = nullptr;
};
// The thread begins at the first wait for a byte (BeginReceiving), once the caller's first screen has
// gone out, so that its start does not hold up that screen. Until then nothing reads the ring: the
// caller's bytes wait in the system's buffer, and a hang-up behind them is seen at that wait.
void StartReceiver(const Receiver& receiver);
void BeginReceiving();
void StopReceiver();
bool ReceiverHungUp();
// The modem status of a line with no such wires: clear to send, and carrier until the far side hangs
// up.
uint8_t UpUntilHangUp();
// The sendAtOnce of such a line on fd (output.h's PutWhatFits) until the far side hangs up; after that
// none, so that the caller link finds the carrier gone and neither sends nor echoes.
uint16_t PutUntilHangUp(int fd, const uint8_t* bytes, uint16_t count);

// What every line with a far side shares: the transmitter is ready when the byte fits in the line's
// gathered output (output.h), and the close stops the receiver and gives the descriptor back.
bool RoomForAByte();
void StopLine();
// A line that needs its handshake for every byte takes no run at once.
uint16_t NoneAtOnce(const uint8_t* bytes, uint16_t count);

// Parses "N" as a descriptor number; false for anything else.
bool ParseDescriptor(const char* text, int* fd);
// The select of a line on an inherited descriptor: value is prefix followed by N, and *usable tells
// whether N is open.
bool SelectDescriptor(const char* value, const char* prefix, int* fd, bool* usable);

// The signals of a line that has no such wire: nothing to raise, always on; and no carrier to look at.
void NoControl();
bool AlwaysOn();
bool AlwaysOff();

// The active line's carrierOnlyByLooking (false before a line is open).
bool CarrierOnlyByLooking();

}  // namespace posix
