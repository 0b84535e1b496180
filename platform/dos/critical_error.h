// What a critical error (int 24h) becomes. The handler answers "fail" so that DOS never asks
// "Abort, Retry, Fail"; the call then ends with error 83, and the platform reports the error that
// the handler was told about instead.
#pragma once
#include <cstdint>

namespace dos {

inline constexpr uint16_t ErrFailOnCriticalError = 83;

// The DOS error number of a critical error: DI's low byte counts from 19 (write-protected disk) to
// 31 (general failure), then 32 (sharing violation) and 33 (lock violation), which SHARE may raise;
// anything beyond is a general failure.
uint16_t CriticalErrorNumber(uint16_t di);

// The result of an int 21h call: 0 without carry, else its error, or the critical error's number
// when the call failed because of one (pending is then true).
uint16_t CallResult(bool carry, uint16_t ax, bool pending, uint16_t di);

}  // namespace dos
