// The longest path DOS takes: 79 characters, 80 bytes with the NUL. The DOS build names this
// folder.
#pragma once
#include <cstdint>

namespace platform {

inline constexpr uint16_t LongestPath = 79;

}  // namespace platform
