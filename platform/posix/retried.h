// A system call that a signal cut short before it did anything is made again. A stop signal ends the
// door before any call is made (wake.h): one that came meanwhile lets nothing more change.
#pragma once
#include <cerrno>

#include "platform/posix/wake.h"

namespace posix {

template <typename Call>
auto Retried(Call call) {
  decltype(call()) result;
  do {
    EndIfStopped();
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace posix
