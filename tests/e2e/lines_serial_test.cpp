// The serial-device line over a pair of pseudo-terminals made by socat: the call itself, the
// termios settings while the door runs and after it, a hang-up, and devices that cannot be used.
// Linux only: a serial device named by path, its termios settings and socat's pseudo-terminals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

e2e::Options OnDevice(const std::string& device, const std::string& baud) {
  e2e::Options options;
  options.doorSys = "COM1:\r\n1\r\n" + baud + "\r\n30\r\nG\r\nNODE 1\r\n";
  options.callerOnSocket = false;
  options.environment = {"PHONEDOOR_COM1=" + device};
  return options;
}

// Settings a board might leave on its port: cooked, echoing, 1200 baud, hang-up on close.
termios BoardSettings(int fd) {
  termios settings;
  tcgetattr(fd, &settings);
  settings.c_lflag |= ICANON | ECHO | ISIG;
  settings.c_iflag |= ICRNL | IXON;
  settings.c_oflag |= OPOST | ONLCR;
  settings.c_cflag |= HUPCL;
  cfsetispeed(&settings, B1200);
  cfsetospeed(&settings, B1200);
  tcsetattr(fd, TCSANOW, &settings);
  tcgetattr(fd, &settings);
  return settings;
}

TEST(SerialLine, AWholeCallOverAPseudoTerminalPair) {
  lines::PtyPair pair;
  ASSERT_TRUE(pair.Ready());
  int port = open(pair.DoorEnd().c_str(), O_RDWR | O_NOCTTY);
  int caller = open(pair.CallerEnd().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(port, 0);
  ASSERT_GE(caller, 0);
  termios before = BoardSettings(port);

  e2e::Door door(OnDevice(pair.DoorEnd(), "2400"));
  std::string got;
  ASSERT_TRUE(lines::ReadUntil(caller, got, "Your choice (1-7): "));
  EXPECT_EQ(got, e2e::StartScreen(true));

  termios during;
  ASSERT_EQ(tcgetattr(port, &during), 0);
  EXPECT_EQ(cfgetospeed(&during), B2400);
  EXPECT_EQ(cfgetispeed(&during), B2400);
  EXPECT_EQ(during.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
  EXPECT_EQ(during.c_cflag & (CLOCAL | CREAD | CRTSCTS | HUPCL), tcflag_t(CLOCAL | CREAD));
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);

  ASSERT_EQ(write(caller, "7\r", 2), 2);
  ASSERT_TRUE(lines::ReadUntil(caller, got, "7\r\n"));
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(got, e2e::StartScreen(true) + "7\r\n");
  EXPECT_EQ(door.local, got);
  EXPECT_EQ(door.errors, "");

  // The board's settings are back, but for the hang-up on close, which would drop the caller.
  termios after;
  ASSERT_EQ(tcgetattr(port, &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag & ~HUPCL);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(cfgetospeed(&after), B1200);
  close(port);
  close(caller);
}

TEST(SerialLine, TheFarSideHangingUpEndsTheCall) {
  lines::PtyPair pair;
  ASSERT_TRUE(pair.Ready());
  int caller = open(pair.CallerEnd().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(caller, 0);
  e2e::Door door(OnDevice(pair.DoorEnd(), "9600"));
  std::string got;
  ASSERT_TRUE(lines::ReadUntil(caller, got, "Your choice (1-7): "));
  close(caller);
  pair.Cut();
  EXPECT_EQ(door.Finish(5000), 0);
  EXPECT_EQ(door.local, e2e::StartScreen(true));  // nothing more once the carrier is gone
}

// A program in a detached tmux window of its own server, as a person at a terminal would run it.
class TmuxWindow {
 public:
  explicit TmuxWindow(const std::string& command) : server_("phonedoor-" + std::to_string(getpid())) {
    Tmux("new-session -d -x 80 -y 30 '" + command + "'");
  }
  ~TmuxWindow() { Tmux("kill-server"); }
  void Keys(const std::string& keys) { Tmux("send-keys " + keys); }
  bool WaitForScreen(const std::string& text) {
    for (int tries = 0; tries < 100; tries++) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Screen() {
    std::string screen;
    FILE* capture = popen(("tmux -L " + server_ + " capture-pane -p").c_str(), "r");
    for (int c; (c = std::fgetc(capture)) != EOF;) screen += static_cast<char>(c);
    pclose(capture);
    return screen;
  }

 private:
  void Tmux(const std::string& arguments) { std::system(("tmux -L " + server_ + " " + arguments + " >/dev/null 2>&1").c_str()); }
  std::string server_;
};

TEST(SerialLine, ASerialTerminalProgramOnTheFarEnd) {
  lines::PtyPair pair;
  ASSERT_TRUE(pair.Ready());
  TmuxWindow tio("tio -b 9600 " + pair.CallerEnd());
  ASSERT_TRUE(tio.WaitForScreen("Connected")) << tio.Screen();
  e2e::Door door(OnDevice(pair.DoorEnd(), "9600"));
  ASSERT_TRUE(tio.WaitForScreen("Your choice (1-7):")) << tio.Screen();
  EXPECT_NE(tio.Screen().find("7.  Exit this program"), std::string::npos);
  tio.Keys("7 Enter");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_TRUE(tio.WaitForScreen("Your choice (1-7): 7")) << tio.Screen();
}

TEST(SerialLine, ADeviceThatCannotBeUsedLeavesThePortAbsent) {
  for (const char* device : {"/nonexistent/ttyS9", "/dev/null"}) {
    e2e::Door door(OnDevice(device, "9600"));
    EXPECT_EQ(door.Finish(), 0) << device;
    EXPECT_EQ(door.local, "") << device;
    EXPECT_NE(door.errors.find(device), std::string::npos) << door.errors;
    EXPECT_EQ(std::count(door.errors.begin(), door.errors.end(), '\n'), 1) << door.errors;
  }
}

}  // namespace
