// Menu choice 1 as a caller on the line sees it: the whole add dialogue, the directory file it
// creates or appends to, a lost carrier, and the file failures that end the door with the report.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;
using e2e::Options;

// Choice 1 and one pass of answers; the line they store.
const std::string AddKeys = "1\r" + expect::NightOwlAnswers;
const std::string& AddedLine = expect::NightOwlStored;

// Everything the caller receives from the choice to the end of the confirmation.
std::string AddDialogue() { return "1\r\n" + expect::NightOwlDialogue(); }

Options WithDirectory(const std::string& bytes) {
  Options options;
  options.files["PHONE.LST"] = bytes;
  return options;
}

class AddTest : public e2e::OnEitherProgram {};

TEST_P(AddTest, TheFirstAddCreatesTheDirectoryFile) {
  Door door(GetParam());
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  ASSERT_FALSE(door.Exists("PHONE.LST"));
  door.Type(AddKeys + "7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(true) + AddDialogue() + e2e::MenuScreen(true) + "7\r\n");
  EXPECT_EQ(door.local, door.received);
  // Each node that finds none makes its own: the Linux door says where it made this one.
  EXPECT_EQ(door.errors, GetParam() == e2e::Program::Linux
                             ? door.Message("PHONE.LST made new; nodes share one only through --directory: PHONE.LST")
                             : "");
  EXPECT_EQ(door.File("PHONE.LST"), AddedLine);
}

TEST_P(AddTest, TheNewLineFollowsTheLastLineOfData) {
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"a file ending in a Ctrl-Z", "FIRST\r\nSECOND\r\n\x1a", "FIRST\r\nSECOND\r\n" + AddedLine},
      {"a last line without CR LF", "FIRST\r\nSECOND", "FIRST\r\nSECOND\r\n" + AddedLine},
      {"an early Ctrl-Z: the line goes where readers see it", "FIRST\r\n\x1a" + std::string(200, 'x') + "\r\n",
       "FIRST\r\n" + AddedLine},
  };
  for (const Case& c : cases) {
    Door door(GetParam(), WithDirectory(c.before));
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    door.Type(AddKeys + "7\r");
    EXPECT_EQ(door.Finish(), 0) << c.what;
    EXPECT_EQ(door.received, e2e::StartScreen(true) + AddDialogue() + e2e::MenuScreen(true) + "7\r\n") << c.what;
    EXPECT_EQ(door.File("PHONE.LST"), c.after) << c.what;
  }
}

TEST_P(AddTest, AHangUpDuringTheDialogueEndsTheDoorWithNothingWritten) {
  Door door(GetParam(), WithDirectory("FIRST\r\nSECOND\x1a"));
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("1\rNight Owl BBS\ry\r555");
  ASSERT_TRUE(door.WaitFor("Phone number (xxx-xxxx): 555"));
  door.HangUp();
  EXPECT_EQ(door.Finish(), 0);
  // Neither the Ctrl-Z cut, nor the missing line end, nor the entry: nothing is written before a yes.
  EXPECT_EQ(door.File("PHONE.LST"), "FIRST\r\nSECOND\x1a");
  // Nothing is sent after the hang-up, not even the prompt's closing line ends.
  EXPECT_EQ(door.local.substr(door.local.size() - 28), "Phone number (xxx-xxxx): 555");
  EXPECT_EQ(door.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, AddTest, e2e::BothPrograms, e2e::ProgramName);

// Linux only: a file-size limit on the door's process; DOSBox reports success for writes to a full disk.
TEST(AddOnLinux, AFullDiskEndsWithTheReportAndLeavesTheFileAsItWas) {
  // The limit holds for the door's standard output and error too: the directory is the largest file.
  std::string lines;
  for (int i = 0; i < 500; i++) lines += "BOARD " + std::to_string(i) + "\r\n";
  for (const std::string& before : {lines + "LAST", lines + "\x1a" "x"}) {
    Door door(WithDirectory(before));
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
    // Room for a few bytes more: the entry's write stops partway.
    rlimit full = {before.size() + 10, RLIM_INFINITY};
    ASSERT_EQ(prlimit(door.Pid(), RLIMIT_FSIZE, &full, nullptr), 0);
    door.Type(AddKeys + "7\r");
    EXPECT_EQ(door.Finish(), 101);
    EXPECT_EQ(door.errors, door.Message("Runtime error 101 at writing PHONE.LST.") +
                               door.FailureNote("PHONE.LST", "File too large"));
    EXPECT_EQ(door.received, e2e::StartScreen(true) + AddDialogue());
    EXPECT_EQ(door.File("PHONE.LST"), before);
  }
}

// Linux only: the door runs as another user, and DOSBox does not report the read-only attribute.
// A directory file the door may not change, or a folder where it cannot make the lock file beside
// it, ends the add before the caller has typed a word that would be lost.
TEST(AddOnLinux, WhatTheDoorCannotWriteIsRefusedBeforeTheFirstQuestion) {
  const std::string before = "FIRST\r\nSECOND\r\n\x1a";
  const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms everyone = readable | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  struct Case {
    const char* what;
    fs::perms file;
    bool folderReadOnly;
    std::string error, failed, reason;
  } cases[] = {
      {"a read-only PHONE.LST", readable, false, "Runtime error 005 at opening PHONE.LST.", "PHONE.LST",
       "no write permission bit: marked read-only"},
      {"a folder where PHONE.LCK cannot be made", everyone, true, "Runtime error 005 at locking PHONE.LST.", "PHONE.LCK",
       "Permission denied"},
  };
  for (const Case& c : cases) {
    Options options = WithDirectory(before);
    // Root writes any file: the door then runs as nobody, for whom the node's folder is read-only.
    if (geteuid() == 0) options.runAsUser = 65534;
    Door door(options);
    fs::permissions(door.Directory() + "/PHONE.LST", c.file);
    if (c.folderReadOnly)
      fs::permissions(door.Directory(), fs::perms::others_write | fs::perms::group_write, fs::perm_options::remove);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    door.Type(AddKeys + "7\r");
    EXPECT_EQ(door.Finish(), 5) << c.what;
    EXPECT_EQ(door.errors, door.Message(c.error) + door.FailureNote(c.failed, c.reason)) << c.what;
    EXPECT_EQ(door.received, e2e::StartScreen(true) + "1\r\n") << c.what;
    EXPECT_EQ(door.File("PHONE.LST"), before) << c.what;
  }
}

}  // namespace
