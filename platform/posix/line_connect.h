// The lines the door connects to itself: connect:HOST:PORT and connect-telnet:HOST:PORT.
#pragma once
#include <cstddef>

namespace posix {

// The longest a connect value may wait for its connection.
inline constexpr int ConnectWaitMs = 10000;

// When value is a connect value, makes the connection and writes the line it then is into out:
// "fd:N", or "telnet:N" for connect-telnet. False for any other value. A connection that is refused
// or not made in time ends the door with status 1, after one line saying why.
bool ConnectLine(const char* value, char* out, size_t cap);
// Whether value is a connect value, and then whether it is well formed, without connecting.
bool IsConnectValue(const char* value, bool* wellFormed);

}  // namespace posix
