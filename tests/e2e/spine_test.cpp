// The door started as a board starts it: drop file, line, start-up screens, the menu's ways out.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/door_under_test.h"

namespace {

using e2e::Door;
using e2e::Options;

Options WithDropFile(const std::string& doorSys) {
  Options options;
  options.doorSys = doorSys;
  return options;
}

class SpineTest : public e2e::OnEitherProgram {};

TEST_P(SpineTest, StartScreensInBothVariants) {
  for (bool ansi : {true, false}) {
    Door door(GetParam(), WithDropFile(std::string("COM1:\r\n1\r\n2400\r\n30\r\n") + (ansi ? "G" : "NG") + "\r\nx\r\n"));
    EXPECT_EQ(door.LeaveAtMenu(), 0);
    EXPECT_EQ(door.received, e2e::StartScreen(ansi) + "7\r\n");
    // The sysop sees what the caller sees.
    EXPECT_EQ(door.local, door.received);
    EXPECT_EQ(door.errors, "");
  }
}

TEST_P(SpineTest, EveryAnswerButAChoiceEndsTheDoor) {
  struct Case {
    std::string keys, echoed;
  } cases[] = {
      {"7\r", "7\r\n"},
      {"8\r", "8\r\n"},
      {"0\r", "0\r\n"},
      {"q\r", "q\r\n"},
      {"\r", "\r\n"},
      // The answer is the last key before CR; a backspace erases on the screen only.
      {"97\b\r", "97\b \b\r\n"},
      {"\b7\r", "\b \b7\r\n"},
  };
  for (const Case& c : cases) {
    Door door(GetParam());
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
    door.Type(c.keys);
    EXPECT_EQ(door.Finish(), 0);
    EXPECT_EQ(door.received, e2e::StartScreen(true) + c.echoed);
  }
}

TEST_P(SpineTest, ALostCarrierAtTheMenuEndsTheDoor) {
  Door door(GetParam());
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.HangUp();
  EXPECT_EQ(door.Finish(2000), 0);
  // Nothing more, not even the line end that closes the prompt.
  EXPECT_EQ(door.local, e2e::StartScreen(true));
}

TEST_P(SpineTest, AMissingDropFileIsARuntimeError) {
  Options options;
  options.withDropFile = false;
  Door door(GetParam(), options);
  EXPECT_EQ(door.Finish(), 2);
  EXPECT_EQ(door.errors, door.Message("Cannot open the drop file DOOR.SYS in the current directory") +
                             door.Message("Runtime error 002 at ReadDropFile.") +
                             door.FailureNote("DOOR.SYS", "No such file or directory"));
  EXPECT_EQ(door.local, "");
  EXPECT_EQ(door.received, "");
}

TEST_P(SpineTest, TheDropFileChoosesTheLine) {
  struct Case {
    const char* what;
    std::string doorSys;
    bool onLine;  // the caller on the line sees the screens
    bool ansi;
  } cases[] = {
      {"port 0 is a local call", "COM0:\r\n0\r\n9600\r\n30\r\nG\r\nx\r\n", false, true},
      // A board on Linux ends its lines as Linux tools do; one on DOS writes CR LF, and a bare LF is a
      // byte of the line there.
      {"bare LF line ends", "x\n1\n9600\n30\nG\nx\n", GetParam() == e2e::Program::Linux, GetParam() == e2e::Program::Linux},
      {"a port that is not a number is a local call", "x\r\nCOM1\r\n9600\r\n30\r\nG\r\nx\r\n", false, true},
      {"port 3 uses the first port", "x\r\n3\r\n9600\r\n30\r\nG\r\nx\r\n", true, true},
      {"port 2 without a second port uses the first", "x\r\n2\r\n9600\r\n30\r\nG\r\nx\r\n", true, true},
      {"a Ctrl-Z after line 3 leaves ANSI off", "x\r\n1\r\n9600\r\n\x1a" "30\r\nG\r\nx\r\n", true, false},
      {"a seventh line starts a local group", "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n\r\n", false, false},
      {"an empty drop file", "", false, false},
  };
  for (const Case& c : cases) {
    Options options = WithDropFile(c.doorSys);
    options.keyboard = "7\n";
    Door door(GetParam(), options);
    if (c.onLine) {
      ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
      door.Type("7\r");
    }
    EXPECT_EQ(door.Finish(), 0) << c.what;
    std::string expected = e2e::StartScreen(c.ansi) + (c.onLine ? "7\r\n" : "\r\n");
    EXPECT_EQ(door.local, expected) << c.what;
    EXPECT_EQ(door.received, c.onLine ? expected : "") << c.what;
  }
}

TEST_P(SpineTest, ALocalCallIsAnsweredOnTheKeyboard) {
  Options options = WithDropFile("COM0:\r\n0\r\n0\r\n0\r\n\r\n\r\n");
  options.callerOnSocket = false;
  options.keyboard = "8 and more\n";
  Door door(GetParam(), options);
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.local, e2e::StartScreen(false) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, SpineTest, e2e::BothPrograms, e2e::ProgramName);

// Linux only: the port is made absent through the program's environment, which the DOS program
// does not read for its port.
TEST(SpineOnLinux, NoUartAnsweringEndsAtOnceShowingNothing) {
  Options options;
  options.callerOnSocket = false;
  options.environment = {"PHONEDOOR_COM1=absent"};
  Door door(options);
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.local, "");
}

// Linux only: a signal from the board; DOSBox never raises the DOS break interrupt itself.
TEST(SpineOnLinux, InterruptEndsWith255) {
  Door door;
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  kill(door.Pid(), SIGINT);
  EXPECT_EQ(door.Finish(), 255);
}

// Linux only: writes that meet a closed socket (the broken-pipe signal) exist on that line alone.
TEST(SpineOnLinux, AFarSideThatHasGoneDoesNotKillTheDoor) {
  // The caller hangs up before the door has sent its screens: every write meets a closed socket.
  Door door;
  door.HangUp();
  EXPECT_EQ(door.Finish(), 0);
}

}  // namespace
