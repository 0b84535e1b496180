// The caller link: the call settings from the drop file (DOOR.SYS, or a DOOR32.SYS named on the
// command line), the serial line with its receive ring and handshake waits, the local echo, and the
// orderly way out that leaves the line up.
// The line itself is reached through platform::Line (8250 registers on a PC, the OS on Linux).
#pragma once
#include <atomic>
#include <cstdint>

#include "base/bounded_text.h"

struct CallSettings {
  int16_t PortNumber = 0;
  int16_t BaudRate = 0;
  int16_t MinutesLeft = 0;
  bool AnsiFlag = false;
  bool LocalFlag = true;
};

inline constexpr int16_t RingSize = 2048;
inline constexpr int16_t HandshakePolls = 32767;

struct PortState {
  bool PortOpen = false;
  int16_t PortIndex = 0;  // 1 or 2: the port OpenPort chose
  // The PC UART line's own: where the UART is, its IRQ, and the vector it replaced.
  uint16_t UartBase = 0;
  int16_t UartIrq = 0;
  uint32_t SavedVector = 0;  // segment:offset
  uint8_t ReceiveRing[RingSize] = {};
  std::atomic<int16_t> RingHead{0};
  std::atomic<int16_t> RingTail{0};
};

extern constinit CallSettings Settings;
extern constinit PortState Port;

// The number rule of the drop file's lines 2 to 4: leading blanks, one sign, "$" for hexadecimal,
// digits only; 32-bit, then the low 16 bits as a signed value; anything else gives 0.
int16_t ParseNumber(const BoundedText<5>& text);
// The BIOS speed bits for a baud rate; any rate not in the table gives 9600's.
uint8_t BaudTable(int16_t baud);

// Takes path as the drop file when it names an existing file (DOOR.SYS or DOOR32.SYS, by its name);
// false leaves DOOR.SYS in the current directory.
bool NameDropFile(const char* path, uint16_t length);
// Fills the settings from the drop file: a DOOR32.SYS, the long DOOR.SYS, or the six-line one.
void ReadDropFile();
bool OpenPort(int16_t portNumber, int16_t baud, char parity, int16_t dataBits, int16_t stopBits);
void ClosePort();
bool CarrierPresent();
bool ReceiveByte(uint8_t& byte);
void TransmitByte(uint8_t byte);
// As TransmitByte for each byte in turn; a line that takes a run at once gets it in one call.
void TransmitBytes(const uint8_t* bytes, uint16_t count);
void LocalEcho(uint8_t c);
void LocalEcho(const uint8_t* bytes, uint16_t count);
[[noreturn]] void DoorExit();
// The body of the receive interrupt routine: one received byte into the ring.
void PortReceiveHandler(uint8_t byte);
