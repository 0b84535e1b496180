// The caller link: the call settings (door/drop_file.cpp fills them), the serial line with its
// receive ring (door/receive_ring.h) and handshake waits, the local echo, and the orderly way out that
// leaves the line up.
// The line itself is reached through platform::Line (8250 registers on a PC, the OS on Linux).
#pragma once
#include <cstdint>

#include "platform/platform.h"

struct CallSettings {
  int16_t PortNumber = 0;
  int16_t BaudRate = 0;
  int16_t MinutesLeft = 0;
  bool AnsiFlag = false;
  bool LocalFlag = true;
};

inline constexpr int16_t HandshakePolls = 32767;

struct PortState {
  bool PortOpen = false;
};

extern constinit CallSettings Settings;
extern constinit PortState Port;

// A bounded wait of the handshake: true when ready came before both the count of reads and the floor
// (three characters at the call's speed since the line last took a byte) ran out.
bool WaitForLine(bool (*ready)());
// The BIOS speed bits for a baud rate; any rate not in the table gives 9600's.
uint8_t BaudTable(int16_t baud);

bool OpenPort(int16_t portNumber, int16_t baud, char parity, int16_t dataBits, int16_t stopBits);
void ClosePort();
bool CarrierPresent();
// The oldest byte of the receive ring; false, with byte as it was, when the ring is empty.
bool ReceiveByte(uint8_t& byte);
// Sends the byte after the handshake waits and echoes it, or shows the timeout line when a wait gives
// up; a remote call whose carrier is gone neither sends nor echoes it.
void TransmitByte(uint8_t byte);
// As TransmitByte for each byte in turn; a line that takes a run at once gets it in one call.
void TransmitBytes(const uint8_t* bytes, uint16_t count);
// Ends the call as the idle limit does when the line has taken nothing for as long, a byte having
// found no room meanwhile.
void EndCallIfStalled();
// Whether a byte has found no room since the line last took one: the call may end soon.
bool LineStalled();
void LocalEcho(uint8_t c);
void LocalEcho(const uint8_t* bytes, uint16_t count);
[[noreturn]] void DoorExit();
// How the call ends, for the sysop's change log where the platform keeps one (platform.h).
inline void SayHowTheCallEnds(const char* how) {
  if constexpr (platform::KeepsChangeLog) platform::SayHowTheCallEnds(how);
}
// The body of the receive interrupt routine: one received byte into the ring.
void PortReceiveHandler(uint8_t byte);
