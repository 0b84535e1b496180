// The lines the door connects to itself. Some boards serve a door's caller on a TCP port of their own
// and wait for the door to connect to it (and write DOOR32.SYS with no handle in it): raw bytes, the
// board doing the telnet itself, or telnet for connect-telnet. The door connects once, at the start;
// from then on the socket is the line as fd:N (or telnet:N), and the carrier holds until the board
// closes it. A board that refuses or never answers leaves no caller to talk to, and the door ends with
// status 1. HOST is a numeric address, an IPv6 one in brackets, so that no name service is needed.
#include "platform/posix/line_connect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/messages.h"

namespace posix {
namespace {

[[noreturn]] void NotConnected(const char* value, const char* why) {
  Tell("phonedoor: %s: %s; the door ends", value, why);
  platform::Exit(1);
}

// HOST:PORT into an address; false when it is neither an IPv4 address nor an IPv6 one in brackets,
// or the port is not 1 to 65535.
bool ParseAddress(const char* where, sockaddr_storage* address, socklen_t* length) {
  const char* colon = std::strrchr(where, ':');
  char host[INET6_ADDRSTRLEN] = {};
  if (colon == nullptr || colon[1] == '\0' || std::strspn(colon + 1, "0123456789") != std::strlen(colon + 1) ||
      std::strlen(colon + 1) > 5)
    return false;
  long port = std::strtol(colon + 1, nullptr, 10);
  size_t size = static_cast<size_t>(colon - where);
  bool bracketed = size > 2 && where[0] == '[' && where[size - 1] == ']';
  if (bracketed) where++, size -= 2;
  if (port < 1 || port > 65535 || size == 0 || size >= sizeof host) return false;
  std::memcpy(host, where, size);
  std::memset(address, 0, sizeof *address);
  auto* v4 = reinterpret_cast<sockaddr_in*>(address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(address);
  if (!bracketed && inet_pton(AF_INET, host, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    *length = sizeof *v4;
    return true;
  }
  if (!bracketed || inet_pton(AF_INET6, host, &v6->sin6_addr) != 1) return false;
  v6->sin6_family = AF_INET6;
  v6->sin6_port = htons(static_cast<uint16_t>(port));
  *length = sizeof *v6;
  return true;
}

// The connected socket, blocking as an inherited one is; -1 with errno set when it is not made in time.
int Connect(const sockaddr_storage& address, socklen_t length) {
  int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int error = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ? 0 : errno;
  if (error == EINPROGRESS) {
    pollfd made = {fd, POLLOUT, 0};
    int ready;
    do ready = poll(&made, 1, ConnectWaitMs);
    while (ready < 0 && errno == EINTR);
    socklen_t size = sizeof error;
    if (ready == 0) error = ETIMEDOUT;
    else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool IsConnectValue(const char* value, bool* wellFormed) {
  if (std::strncmp(value, "connect-telnet:", 15) != 0 && std::strncmp(value, "connect:", 8) != 0) return false;
  sockaddr_storage address;
  socklen_t length = 0;
  *wellFormed = ParseAddress(std::strchr(value, ':') + 1, &address, &length);
  return true;
}

bool ConnectLine(const char* value, char* out, size_t cap) {
  bool telnet = std::strncmp(value, "connect-telnet:", 15) == 0;
  if (!telnet && std::strncmp(value, "connect:", 8) != 0) return false;
  sockaddr_storage address;
  socklen_t length = 0;
  if (!ParseAddress(std::strchr(value, ':') + 1, &address, &length))
    NotConnected(value, "not HOST:PORT with a numeric host (127.0.0.1, [::1]) and a port of 1 to 65535");
  int fd = Connect(address, length);
  if (fd < 0) NotConnected(value, errno == ETIMEDOUT ? "no connection within 10 seconds" : std::strerror(errno));
  std::snprintf(out, cap, "%s%d", telnet ? "telnet:" : "fd:", fd);
  return true;
}

}  // namespace posix
