// Time from the PC's timer: channel 0 of the 8254, which the BIOS runs in mode 3 with the full count
// of 65536, so a latched count steps down by 2 at each of its 1193182 clocks a second and comes round
// every 27.5 ms.
#pragma once
#include <cstdint>

namespace dos {

inline constexpr uint32_t PitHz = 1193182;

// The timer clocks between two latched counts taken less than one round apart.
inline uint16_t PitClocksBetween(uint16_t earlier, uint16_t later) {
  return static_cast<uint16_t>(static_cast<uint16_t>(earlier - later) / 2);
}

// The timer clocks in ms milliseconds.
inline uint32_t PitClocksIn(uint16_t ms) { return (static_cast<uint32_t>(ms) * PitHz + 500) / 1000; }

}  // namespace dos
