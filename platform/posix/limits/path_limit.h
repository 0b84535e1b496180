// The longest path Linux takes: PATH_MAX less its NUL (platform/posix/files.cpp holds the two
// together). The Linux build names this folder (posix_limits), so the core needs no system header.
#pragma once
#include <cstdint>

namespace platform {

inline constexpr uint16_t LongestPath = 4095;

}  // namespace platform
