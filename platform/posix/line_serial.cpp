// A serial device (PHONEDOOR_COMn=/dev/ttyS0 and the like) through termios: the speed and frame of the
// BIOS parameter byte, raw bytes, no flow control in the driver (the door makes its own CTS wait), CTS
// and carrier read from the modem status lines on every check (a prompt's wait looks once a second),
// bytes read while DCD is low dropped as the modem's own, DTR and RTS raised with the first byte.
// Output is gathered as on every line (output.h). Closing puts the device's settings back but never
// hangs up. A device without modem status lines, such as a pseudo-terminal, counts CTS as on, and
// carrier as on until the far side hangs up.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/messages.h"
#include "platform/posix/output.h"
#include "platform/posix/pacing.h"
#include "platform/posix/port_driver.h"

namespace posix {
namespace {

int Fd = -1;
termios Saved;
// Nothing else drops DTR or RTS while the door holds the port, so once up they stay up.
bool ControlRaised = false;

// Speeds of the parameter byte's bits 7 to 5, as BIOS interrupt 14h reads them.
constexpr speed_t Speeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
constexpr tcflag_t WordLengths[4] = {CS5, CS6, CS7, CS8};

// CLOCAL, so that neither this open nor a read waits for carrier (the door watches DCD itself), and
// HUPCL off from the start. The descriptor stays non-blocking, as the line's output needs it.
// Returns why the device cannot be used, or nullptr.
const char* OpenDevice(const char* path) {
  Fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return std::strerror(errno);
  if (tcgetattr(Fd, &Saved) != 0) {
    close(Fd);
    Fd = -1;
    return "not a serial device";
  }
  termios local = Saved;
  local.c_cflag = (local.c_cflag | CLOCAL) & ~HUPCL;
  tcsetattr(Fd, TCSANOW, &local);
  return nullptr;
}

bool Select(const char* value, bool* usable) {
  if (value[0] != '/') return false;
  const char* why = OpenDevice(value);
  *usable = why == nullptr;
  if (why) Tell("phonedoor: cannot use %s (%s); the port is absent", value, why);
  return true;
}

// Raw 8-bit bytes in the frame the parameter byte asks for, no flow control, no hang-up on close.
termios LineSettings(uint8_t parameters) {
  termios settings = Saved;
  cfmakeraw(&settings);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  settings.c_cflag |= CLOCAL | CREAD | WordLengths[parameters & 0x03];
  if (parameters & 0x04) settings.c_cflag |= CSTOPB;
  if ((parameters & 0x18) == 0x18) settings.c_cflag |= PARENB;
  else if ((parameters & 0x18) == 0x08) settings.c_cflag |= PARENB | PARODD;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, Speeds[parameters >> 5]);
  cfsetospeed(&settings, Speeds[parameters >> 5]);
  return settings;
}

// False when the device has no modem status lines.
bool ModemStatus(int* lines) { return ioctl(Fd, TIOCMGET, lines) == 0; }

bool HasModemStatus() {
  int lines = 0;
  return ModemStatus(&lines);
}

// What is read while DCD is low comes from the modem itself ("NO CARRIER"), not from the caller.
void Filter(const uint8_t* bytes, int count, void (*receive)(uint8_t)) {
  int lines = 0;
  if (ModemStatus(&lines) && !(lines & TIOCM_CAR)) return;
  for (int i = 0; i < count; i++) receive(bytes[i]);
}

void Open(uint8_t parameters, void (*receive)(uint8_t)) {
  termios settings = LineSettings(parameters);
  tcsetattr(Fd, TCSANOW, &settings);
  StartReceiver({Fd, receive, Filter});
  OpenLineOutput(Fd, LineWait::PerByte);
  ControlRaised = false;
}

void RaiseControl() {
  if (ControlRaised) return;
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(Fd, TIOCMBIS, &lines);
  ControlRaised = true;
}

// Once the carrier is gone, what is gathered and what the driver still holds is thrown away: the
// modem would take it as commands. False for a device without modem status lines.
bool CarrierGone(int lines) {
  if (lines & TIOCM_CAR) return false;
  DropLineOutput();
  tcflush(Fd, TCOFLUSH);
  return true;
}

uint8_t ModemStatusLines() {
  int lines = 0;
  if (!ModemStatus(&lines)) return UpUntilHangUp();
  CarrierGone(lines);
  return (lines & TIOCM_CTS ? platform::ClearToSend : 0) | (lines & TIOCM_CAR ? platform::CarrierDetect : 0);
}

void Send(uint8_t byte) { Put(Fd, &byte, 1); }

// The settings go back as they were, except that HUPCL stays off: the descriptor's last close, at the
// end of the program, must not drop DTR under the board's caller. With the carrier gone nothing more
// goes out, and the settings go back at once rather than after output the modem would obey. Safe in a
// signal handler.
void Close() {
  int lines = 0;
  bool gone = ModemStatus(&lines) && CarrierGone(lines);
  StopLine();
  termios back = Saved;
  back.c_cflag &= ~HUPCL;
  tcsetattr(Fd, gone ? TCSANOW : TCSADRAIN, &back);
}

}  // namespace

const PortDriver SerialDriver = {.select = Select,
                                 .open = Open,
                                 .raiseControl = RaiseControl,
                                 .modemStatus = ModemStatusLines,
                                 .transmitterReady = RoomForAByte,
                                 .send = Send,
                                 .sendAtOnce = NoneAtOnce,
                                 .close = Close,
                                 .carrierOnlyByLooking = HasModemStatus};

}  // namespace posix
