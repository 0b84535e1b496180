// The local console on Linux: on a terminal with a UTF-8 locale the echo shows code page 437 as its
// UTF-8 characters and the screen is cleared there; elsewhere the echo is the caller's bytes as sent.
// Linux only: the DOS program's console is the PC's screen, which has code page 437 itself.
#include <gtest/gtest.h>
#include <pty.h>

#include <thread>
#include <termios.h>
#include <unistd.h>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

const std::string ClearLocal = "\x1b[H\x1b[2J";

struct Console {
  std::string caller, screen;
  int clears = 0;
};

// A call on fd:3 with the door's standard output on a raw terminal, so the test sees its bytes: the
// keys typed at the menu, with the directory file given.
Console CallWithConsoleOnTerminal(const std::vector<std::string>& locale, const std::string& keys = "7\r",
                                  const std::string& directory = "") {
  int master = -1, slave = -1;
  termios raw;
  cfmakeraw(&raw);
  EXPECT_EQ(openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  e2e::Options options;
  options.environment = locale;
  if (!directory.empty()) options.files["PHONE.LST"] = directory;
  Console console;
  // The screen is read all along: a terminal that nobody reads would stop the door when it is full.
  std::thread screen([&] { lines::ReadRest(master, console.screen, 15000); });
  {
    e2e::Door door(e2e::StartLinux([slave] {
      setsid();
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
    }), options);
    close(slave);
    EXPECT_TRUE(door.WaitFor("Your choice (1-7): "));
    door.Type(keys);
    EXPECT_EQ(door.Finish(), 0);
    console.caller = door.received;
  }
  screen.join();
  close(master);
  for (size_t at; (at = console.screen.find(ClearLocal)) != std::string::npos; console.clears++)
    console.screen.erase(at, ClearLocal.size());
  return console;
}

// The caller's screens: each begins with its clear.
int ScreensOf(const std::string& caller) {
  int screens = 0;
  for (size_t at = 0; (at = caller.find("\x1b[2J", at)) != std::string::npos; at++) screens++;
  return screens;
}

TEST(LocalConsole, OnATerminalTheLocaleDecidesTheCharacterSet) {
  struct Case {
    std::vector<std::string> locale;
    bool utf8;
  } cases[] = {
      {{"LANG=C.UTF-8"}, true},
      {{"LANG=C", "LC_CTYPE=en_US.utf8"}, true},
      {{"LANG=C.UTF-8", "LC_ALL=C"}, false},
      {{"LANG=C"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    Console console = CallWithConsoleOnTerminal(c.locale);
    std::string what = c.locale.empty() ? "no locale" : c.locale.back();
    EXPECT_EQ(console.caller, e2e::StartScreen(true) + "7\r\n") << what;
    EXPECT_EQ(console.screen, c.utf8 ? lines::Utf8FromCp437(console.caller) : console.caller) << what;
    // The local screen is cleared with each of the caller's.
    EXPECT_EQ(console.clears, 2) << what;
  }
}

// The same, checked against the characters themselves.
TEST(LocalConsole, UtfEightShowsTheBannersBoxAndBlocks) {
  Console console = CallWithConsoleOnTerminal({"LANG=C.UTF-8"});
  std::string bar;
  for (int i = 0; i < 59; i++) bar += "═";
  for (const std::string& piece : {"╒" + bar + "╕", "╘" + bar + "╛",
                                   std::string("│[19C[33mMarvolen"), std::string("▌ ▄ ▄ ▄ ▐"),
                                   std::string("█████████   [37mFreeware")})
    EXPECT_NE(console.screen.find(piece), std::string::npos) << piece;
}

// A listing of the demo's directory, page after page: the sysop's view is the caller's in UTF-8.
TEST(LocalConsole, AListingOnAUtf8TerminalIsTheLinesBytesInUtf8) {
  std::string directory = lines::ReadWholeFile(PHONEDOOR_SOURCE_DIR "/demo/PHONE.LST");
  Console console = CallWithConsoleOnTerminal({"LANG=C.UTF-8"}, "3\ry\ry\re\r", directory);
  ASSERT_NE(console.caller.find("END OF FILE"), std::string::npos);
  EXPECT_NE(console.caller.find("DRAGONS LAIR"), std::string::npos);
  EXPECT_EQ(console.screen, lines::Utf8FromCp437(console.caller));
  EXPECT_EQ(console.clears, ScreensOf(console.caller));
}

TEST(LocalConsole, NotATerminalGetsTheBytesAsSentAndNoClearing) {
  e2e::Options options;
  options.environment = {"LANG=C.UTF-8"};
  e2e::Door door(options);
  EXPECT_EQ(door.LeaveAtMenu(), 0);
  EXPECT_EQ(door.local, door.received);
}

}  // namespace
