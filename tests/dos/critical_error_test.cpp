// What an int 21h call gives back on DOS, a critical error included.
#include <gtest/gtest.h>

#include "platform/dos/critical_error.h"

namespace {

TEST(CriticalErrorTest, TheHandlersCodeBecomesTheDosError) {
  struct Case {
    uint16_t di, error;
  } cases[] = {{0x00, 19}, {0x02, 21}, {0x0C, 31}, {0x0D, 32}, {0x0E, 33}, {0x0F, 31}, {0x7702, 21}};
  for (const Case& c : cases) EXPECT_EQ(dos::CriticalErrorNumber(c.di), c.error) << c.di;
}

TEST(CriticalErrorTest, OnlyACallFailedByACriticalErrorReportsIt) {
  struct Case {
    bool carry;
    uint16_t ax;
    bool pending;
    uint16_t result;
  } cases[] = {
      {false, 0x1234, false, 0},  // success: AX is the call's result
      {false, 83, true, 0},
      {true, 5, false, 5},
      {true, 5, true, 5},  // a critical error that was ignored, then another error
      {true, 83, true, 21},
      {true, 83, false, 83},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dos::CallResult(c.carry, c.ax, c.pending, 0x02), c.result) << c.carry << " " << c.ax << " " << c.pending;
}

}  // namespace
