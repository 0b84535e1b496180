// A caller who types ahead and hangs up at once: what came before the carrier went is the caller's,
// an answer counts when its CR came before the loss, and a prompt the loss cut short has no answer.
// On the DOS program the modem's own "NO CARRIER" follows the drop, and is no answer either: its CR
// would otherwise end a name cut short.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace {

using e2e::Door;
using expect::Lines;
using expect::Stored;

const expect::Board Harbour{"HARBOUR", "415-321-0000", "1200", "WEEKENDS", "TNET"};
const std::string AddKeys = "1\rHarbour\rn\r415-321-0000\r1200\rweekends\rtnet\ry\r";
const std::string Before = Lines({Stored(expect::Central), Stored(expect::Owl)});

class TypedAheadTest : public e2e::OnEitherProgram {};

TEST_P(TypedAheadTest, WhatCameBeforeTheHangUpIsAnsweredAndNothingCutShort) {
  struct Case {
    const char* what;
    std::string keys;
    std::string after;
  } cases[] = {
      {"a whole add", AddKeys, Before + Lines({Stored(Harbour)})},
      {"an add whose yes has no CR", AddKeys.substr(0, AddKeys.size() - 1), Before},
      {"an add cut short in its phone number", "1\rHarbour\rn\r415-32", Before},
      {"a whole delete", "2\rnight owl\r", Lines({Stored(expect::Central)})},
      {"a delete whose name has no CR", "2\rnight owl", Before},
      {"a menu choice without its CR", "2", Before},
  };
  for (const Case& c : cases) {
    e2e::Options options;
    options.files["PHONE.LST"] = Before;
    Door door(GetParam(), options);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    door.Type(c.keys);
    // DOSBox's modem drops its carrier as soon as the caller hangs up, before the bytes still in its
    // queue have crossed the line (about a millisecond each at 9600 baud): the caller gives them the
    // time. The door is still sending the add's screens meanwhile, so the keys wait in its ring.
    if (GetParam() == e2e::Program::Dos) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    door.HangUp();
    EXPECT_EQ(door.Finish(), 0) << c.what;
    EXPECT_EQ(door.File("PHONE.LST"), c.after) << c.what;
    EXPECT_FALSE(door.Exists("TEMP.lst")) << c.what;
    EXPECT_EQ(door.errors, "") << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, TypedAheadTest, e2e::BothPrograms, e2e::ProgramName);

// Linux only: a board's socket can hold a whole call's keys and its end before the door has read
// anything. They are the caller's all the same, even while the door is still drawing its first screen.
TEST(TypedAheadOnLinux, KeysAndAHangUpBeforeTheFirstScreenAreAnswered) {
  e2e::Options options;
  options.files["PHONE.LST"] = Before;
  Door door(options);
  door.Type(AddKeys);
  door.HangUp();
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.File("PHONE.LST"), Before + Lines({Stored(Harbour)}));
}

}  // namespace
