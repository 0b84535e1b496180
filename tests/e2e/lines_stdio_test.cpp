// The stdio line: on pipes and on a terminal, standard output carries exactly the caller's bytes;
// a terminal is raw during the call and as it was afterwards; a local call keeps its console.
// Linux only: the DOS program's line is always the PC's serial port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

// A remote call on the stdio line, with no caller of the harness's own.
e2e::Options OnStdio(std::vector<std::string> environment = {}) {
  e2e::Options options;
  options.callerOnSocket = false;
  environment.push_back("PHONEDOOR_COM1=stdio");
  options.environment = environment;
  return options;
}

// The door with standard input and output on pipes.
struct OnPipes {
  int keys[2], screen[2];
  std::unique_ptr<e2e::Door> door;
  OnPipes() {
    EXPECT_EQ(pipe(keys), 0);
    EXPECT_EQ(pipe(screen), 0);
    door = std::make_unique<e2e::Door>(e2e::StartLinux([this] {
      dup2(keys[0], STDIN_FILENO);
      dup2(screen[1], STDOUT_FILENO);
    }), OnStdio());
    close(keys[0]);
    close(screen[1]);
  }
  ~OnPipes() {
    if (keys[1] >= 0) close(keys[1]);
    close(screen[0]);
  }
};

TEST(StdioLine, StandardOutputHoldsExactlyTheCallersBytes) {
  OnPipes call;
  std::string out;
  ASSERT_TRUE(lines::ReadUntil(call.screen[0], out, "Your choice (1-7): "));
  ASSERT_EQ(write(call.keys[1], "7\r", 2), 2);
  EXPECT_EQ(call.door->Finish(), 0);
  lines::ReadRest(call.screen[0], out);
  EXPECT_EQ(out, e2e::StartScreen(true) + "7\r\n");
}

TEST(StdioLine, TheEndOfStandardInputIsAHangUp) {
  OnPipes call;
  std::string out;
  ASSERT_TRUE(lines::ReadUntil(call.screen[0], out, "Your choice (1-7): "));
  close(call.keys[1]);
  call.keys[1] = -1;
  EXPECT_EQ(call.door->Finish(5000), 0);
  lines::ReadRest(call.screen[0], out);
  EXPECT_EQ(out, e2e::StartScreen(true));  // nothing more once the carrier is gone
}

// On a terminal: no clearing of it and no line-end translation, the caller's CR arrives as CR, and
// the terminal's settings are back afterwards.
TEST(StdioLine, OnATerminalTheCallIsRawAndTheTerminalIsPutBack) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before;
  tcgetattr(slave, &before);
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  e2e::Door door(e2e::StartLinux([slave] {
    setsid();
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
  }), OnStdio({"LANG=C.UTF-8"}));
  std::string out;
  ASSERT_TRUE(lines::ReadUntil(master, out, "Your choice (1-7): "));
  EXPECT_EQ(out, e2e::StartScreen(true));
  ASSERT_EQ(write(master, "7\r", 2), 2);
  EXPECT_EQ(door.Finish(), 0);
  ASSERT_TRUE(lines::ReadUntil(master, out, "7\r\n"));
  EXPECT_EQ(out, e2e::StartScreen(true) + "7\r\n");
  termios after;
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(master);
  close(slave);
}

// A local call never sends on the line, so standard input and output stay the sysop's console.
TEST(StdioLine, ALocalCallKeepsTheConsole) {
  auto local = [](const char* line) {
    e2e::Options options;
    options.doorSys = "COM0:\r\n0\r\n9600\r\n30\r\nG\r\nSYSOP\r\n";
    options.callerOnSocket = false;
    options.keyboard = "7\n";
    options.environment = {std::string("PHONEDOOR_COM1=") + line};
    e2e::Door door(options);
    EXPECT_EQ(door.Finish(), 0);
    return door.local;
  };
  std::string onIdle = local("idle");
  EXPECT_NE(onIdle.find("Your choice (1-7): "), std::string::npos);
  EXPECT_EQ(local("stdio"), onIdle);
}

}  // namespace
