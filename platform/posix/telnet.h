// The telnet protocol on the caller's line, as the telnet:N line speaks it: what arrives is cut down
// to the caller's own bytes, with commands and sub-negotiations taken out and CR NUL or CR LF read as
// one CR. A command split across reads is finished on the next one.
#pragma once
#include <cstdint>

namespace posix {

inline constexpr uint8_t TelnetIac = 255;

struct TelnetReader {
  enum class State : uint8_t { Data, Command, Option, Sub, SubCommand };
  State state = State::Data;
  bool afterCr = false;  // a NUL or LF next belongs to that CR
};

// Hands the caller's bytes among the count bytes read to receive, in order.
void TelnetRead(TelnetReader& reader, const uint8_t* bytes, int count, void (*receive)(uint8_t));

}  // namespace posix
