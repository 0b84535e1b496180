// DEL, which many terminals send for Backspace, erases as BS does through a whole add: at a one-key
// answer and in a typed line, with the same bytes back to the caller and nothing of it stored.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace {

using e2e::Door;

class EraseKeysTest : public e2e::OnEitherProgram {};

TEST_P(EraseKeysTest, DelErasesThroughAWholeAdd) {
  const std::string yellow = expect::Colour('Y'), green = expect::Colour('G'), white = expect::Colour('W');
  Door door(GetParam());
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  // "y" then DEL at the local-number question keeps "Y": a DEL taken as the key would ask for a long number.
  door.Type("1\rNight Owk\x7fl BBS\ry\x7f\r555-1234\r2400\r24 hrs 7 days\rtnex\x7f\x7f\x7f\x7f\x7ftnet\ry\r7\r");
  EXPECT_EQ(door.Finish(), 0);
  const std::string& stored = expect::NightOwlStored;
  EXPECT_EQ(door.File("PHONE.LST"), stored);
  EXPECT_EQ(door.received,
            e2e::StartScreen(true) + "1\r\n\x1b[2J\r\n" +
                yellow + "Name (20 characters max): Night Owk\b \bl BBS\r\n\r\n" +
                green + "Is this is a local telephone number (Y/N)? y\b \b\r\n" +
                "Phone number (xxx-xxxx): 555-1234\r\n\r\n" +
                yellow + "Maximum baud rate: 2400\r\n\r\n" +
                green + "List days/hours of operation (25 characters max .. e.g. 24 HRS 7 DAYS)\r\n" +
                "Available days & hours: 24 hrs 7 days\r\n\r\n" +
                yellow + "List the type of board system (8 characters max .. e.g. TANDNET)\r\n" +
                "Type of system: tnex\b \b\b \b\b \b\b \btnet\r\n\r\n" + stored + "  \r\n" +
                white + "Is this correct (Y/N)? y\r\n" + e2e::MenuScreen(true) + "7\r\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, EraseKeysTest, e2e::BothPrograms, e2e::ProgramName);

}  // namespace
