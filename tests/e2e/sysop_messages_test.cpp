// What the sysop is told on standard error or in the log, and that nothing given to the door from
// outside reaches them raw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"
#include "tests/support/strace_faults.h"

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
  EXPECT_EQ(door.LeaveAtMenu(), 0);
  EXPECT_EQ(door.errors, "Argument " + ForgerEscaped + PassedOver + "\n");
}

TEST(SysopMessages, TheLogGetsTheSameEscapedLine) {
  const std::string folder = lines::TempDirectory("phonedoor-log"), log = folder + "/door.log";
  Options options;
  options.arguments = {Forger, "--log", log};
  Door door(options);
  EXPECT_EQ(door.LeaveAtMenu(), 0);
  EXPECT_EQ(door.errors, "");
  // The stamp of the one line the door wrote, not the one the argument carries.
  std::string written = std::regex_replace(lines::ReadWholeFile(log), std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[\d+\])"),
                                           "DATE TIME [0]", std::regex_constants::format_first_only);
  // Its first line: the call's record follows.
  EXPECT_EQ(written.substr(0, written.find('\n') + 1), "DATE TIME [0] Argument " + ForgerEscaped + PassedOver + "\n");
  std::filesystem::remove_all(folder);
}

// A directory file that is there but cannot be read lists as none for the caller, as a missing one
// does; the sysop is told which file and why, and the call goes on.
TEST(SysopMessages, AListingOfADirectoryFileThatCannotBeReadTellsTheSysopWhy) {
  const struct {
    const char* what;
    bool asNobody;  // the file is root's alone, the door nobody's
    std::string reason;
  } cases[] = {
      {"not readable by the door's user", true, "Permission denied"},
      {"a failing disk", false, "Input/output error"},
  };
  for (const auto& c : cases) {
    Options options;
    options.files["PHONE.LST"] = "NIGHT OWL\r\n";
    if (c.asNobody) {
      if (geteuid() != 0) continue;
      options.runAsUser = 65534;
    } else {
      if (std::string why = strace::Unusable(); !why.empty()) GTEST_SKIP() << why;
      // The node directory is made by the door's start: the fault is named by the file's name alone.
      options.runUnder = strace::Failing("PHONE.LST", "openat", "error=EIO:when=1");
    }
    Door door(options);
    if (c.asNobody) std::filesystem::permissions(door.Directory() + "/PHONE.LST", std::filesystem::perms::owner_read);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    door.Type("3\r");
    ASSERT_TRUE(door.WaitFor("No listings available\r\n", 5000)) << c.what;
    EXPECT_EQ(door.LeaveAtMenu(), 0) << c.what;
    // strace says where the relative name led, on the same standard error.
    const std::string errors = std::regex_replace(door.errors, std::regex("/usr/bin/strace: [^\n]*\n"), "");
    EXPECT_EQ(errors, door.FailureNote("PHONE.LST", c.reason)) << c.what;
  }
}

}  // namespace
