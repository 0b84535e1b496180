// The critical-error mapping; see critical_error.h.
#include "platform/dos/critical_error.h"

namespace dos {

uint16_t CriticalErrorNumber(uint16_t di) {
  constexpr uint16_t WriteProtected = 19, GeneralFailure = 31, LockViolation = 33;
  uint16_t code = di & 0xFF;
  // The difference is 14, so codes 0 to 14 map straight on: 2 gives 21 and 14 gives 33, while 15
  // and above all give 31.
  return code <= LockViolation - WriteProtected ? WriteProtected + code : GeneralFailure;
}

uint16_t CallResult(bool carry, uint16_t ax, bool pending, uint16_t di) {
  if (!carry) return 0;
  if (pending && ax == ErrFailOnCriticalError) return CriticalErrorNumber(di);
  return ax;
}

}  // namespace dos
