// Calls that fail while another program holds the file: a region lock held elsewhere, or, under
// SHARE, a rename or a delete of a file that a program has open. Such a call is tried again every
// 100 ms for as long as a lock is waited for, and then fails as a lock violation.
#pragma once
#include <cstdint>

#include "platform/platform.h"

namespace dos {

inline constexpr uint16_t ErrSharingViolation = 32;
inline constexpr uint16_t HeldRetryMs = 100;

template <typename Attempt, typename Held>
uint16_t RetryWhileHeld(Attempt attempt, Held heldElsewhere) {
  for (uint16_t waited = 0;; waited = static_cast<uint16_t>(waited + HeldRetryMs)) {
    uint16_t error = attempt();
    if (!heldElsewhere(error)) return error;
    if (waited >= platform::FileLockWaitSeconds * 1000) return platform::ErrLockViolation;
    platform::Delay(HeldRetryMs);
  }
}

}  // namespace dos
