// What the sysop is told on standard error or in the log, and that nothing given to the door from
// outside reaches them raw.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

using e2e::Door;
using e2e::Options;

// A word of the command line that would end the message's line, write a forged one after it and
// clear the sysop's screen.
const std::string Forger = "x\n2027-01-02 10:00:00 [1] Runtime error 005 at forged.\x1b[2J\\";
const std::string ForgerEscaped = "x\\x0A2027-01-02 10:00:00 [1] Runtime error 005 at forged.\\x1B[2J\\\\";
const std::string PassedOver = ": not an existing drop file nor an option; passed over";

TEST(SysopMessages, AnArgumentThatWouldForgeALineIsWrittenEscaped) {
  Options options;
  options.arguments = {Forger};
  Door door(options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.errors, "Argument " + ForgerEscaped + PassedOver + "\n");
}

TEST(SysopMessages, TheLogGetsTheSameEscapedLine) {
  const std::string folder = lines::TempDirectory("phonedoor-log"), log = folder + "/door.log";
  Options options;
  options.arguments = {Forger, "--log", log};
  Door door(options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.errors, "");
  // The stamp of the one line the door wrote, not the one the argument carries.
  std::string written = std::regex_replace(lines::ReadWholeFile(log), std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[\d+\])"),
                                           "DATE TIME [0]", std::regex_constants::format_first_only);
  EXPECT_EQ(written, "DATE TIME [0] Argument " + ForgerEscaped + PassedOver + "\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
