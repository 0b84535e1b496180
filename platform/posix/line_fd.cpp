// The fd:N line: a descriptor inherited from the board (a connected socket or a terminal), raw bytes
// both ways. The carrier holds until the far side closes.
#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "platform/posix/port_driver.h"

namespace posix {
namespace {

int Fd = -1;

bool Select(const char* value, bool* usable) {
  if (std::strncmp(value, "fd:", 3) != 0) return false;
  *usable = ParseDescriptor(value + 3, &Fd) && fcntl(Fd, F_GETFD) != -1;
  if (!*usable) std::fprintf(stderr, "phonedoor: %s is not an open descriptor; the port is absent\n", value);
  return true;
}

void Open(uint8_t, void (*receive)(uint8_t)) { StartReceiver({Fd, receive, nullptr}); }
void Nothing() {}
bool Yes() { return true; }
void Send(uint8_t byte) { WriteAll(Fd, &byte, 1); }
bool Carrier() { return !ReceiverHungUp(); }

}  // namespace

const PortDriver FdDriver = {Select, Open, Nothing, Yes, Yes, Send, Carrier, StopReceiver};

}  // namespace posix
