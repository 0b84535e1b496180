// The caller's line named on the command line: --line takes the place of the drop file's port and of
// PHONEDOOR_COM1, connect:HOST:PORT has the door connect to a board that serves its caller on a port
// of its own, and --log takes the door's messages. The DOS program passes both switches over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

using e2e::Door;
using e2e::Door32Sys;
using e2e::Options;

const std::string OnPort1 = "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n";
const std::string Lines = "a serial device such as /dev/ttyS0, fd:N, telnet:N, stdio or connect:HOST:PORT";
// Telnet's IAC WILL ECHO before the key: a telnet line takes it out.
const std::string TelnetKeys = "\xFF\xFB\x01" "7\r";
const std::string Called = e2e::StartScreen(true) + "7\r\n";

enum class Call { OnLine, Local, None };

// The harness's socket is on descriptor 3, while PHONEDOOR_COM1 says there is no line: only --line
// puts the call there.
TEST(NamedLine, TheCallIsOnTheLineOfLineWhateverPortTheDropFileNames) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> arguments;
    Call call;
    std::string keys = "7\r";
    std::string errors = "";
    int status = 0;
  } cases[] = {
      {"raw on fd:N", {{"DOOR.SYS", OnPort1}}, {"--line", "fd:3"}, Call::OnLine},
      {"telnet, after an =", {{"DOOR.SYS", OnPort1}}, {"--line=telnet:3"}, Call::OnLine, TelnetKeys},
      {"the drop file's port 2", {{"DOOR.SYS", "x\r\n2\r\n9600\r\n30\r\nG\r\nx\r\n"}}, {"--line", "fd:3"}, Call::OnLine},
      {"port 0 is still a local call", {{"DOOR.SYS", "x\r\n0\r\n9600\r\n30\r\nG\r\nx\r\n"}}, {"--line", "fd:3"},
       Call::Local},
      {"a DOOR32.SYS with no handle", {{"DOOR32.SYS", Door32Sys("2", "-1")}}, {"--line", "fd:3", "DOOR32.SYS"},
       Call::OnLine},
      {"a DOOR32.SYS handle is not looked at", {{"DOOR32.SYS", Door32Sys("2", "x")}}, {"DOOR32.SYS", "--line", "telnet:3"},
       Call::OnLine, TelnetKeys},
      {"the idle modem has no carrier", {{"DOOR.SYS", OnPort1}}, {"--line", "idle"}, Call::None},
      {"absent", {{"DOOR.SYS", OnPort1}}, {"--line", "absent"}, Call::None, "",
       "phonedoor: the line is absent (--line absent); the door ends. Give --line the caller's line: " + Lines},
      {"a value of no line", {{"DOOR.SYS", OnPort1}}, {"--line", "tty0"}, Call::None, "",
       "phonedoor: --line tty0 is not a line this door knows; the port is absent"},
      {"no value", {{"DOOR.SYS", OnPort1}}, {"--line"}, Call::None, "", "--line needs a value", 1},
      {"an empty value", {{"DOOR.SYS", OnPort1}}, {"--line="}, Call::None, "", "--line needs a value", 1},
      {"a value longer than any line", {{"DOOR.SYS", OnPort1}}, {"--line", std::string(300, 'x')}, Call::None, "",
       "--line: too long a value: " + std::string(300, 'x'), 1},
  };
  for (const Case& c : cases) {
    Options options;
    options.withDropFile = false;
    options.files = c.files;
    options.arguments = c.arguments;
    options.environment = {"PHONEDOOR_COM1=absent"};
    options.keyboard = "7\n";
    Door door(options);
    if (c.call == Call::OnLine) {
      ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
      door.Type(c.keys);
    }
    EXPECT_EQ(door.Finish(), c.status) << c.what;
    EXPECT_EQ(door.received, c.call == Call::OnLine ? Called : "") << c.what;
    if (c.call != Call::None) {
      EXPECT_EQ(door.local, c.call == Call::OnLine ? Called : e2e::StartScreen(true) + "\r\n") << c.what;
    }
    EXPECT_EQ(door.errors, c.errors.empty() ? "" : c.errors + "\n") << c.what;
  }
}

// A board that serves the door's caller on a port of its own, waits for the door to connect, and
// writes DOOR32.SYS with no handle: raw bytes, Enter a bare CR; the board does the telnet itself.
TEST(ConnectLine, TheDoorConnectsToTheBoardsPortAndTheCallerIsThere) {
  struct Case {
    const char* what;
    std::string address, value;  // the value before the port
    std::string keys = "7\r";
    bool byVariable = false;       // PHONEDOOR_COM1 names it, with a DOOR.SYS
  } cases[] = {
      {"raw", "127.0.0.1", "connect:127.0.0.1:"},
      {"telnet", "127.0.0.1", "connect-telnet:127.0.0.1:", TelnetKeys},
      {"an IPv6 host in brackets", "::1", "connect:[::1]:"},
      {"named by PHONEDOOR_COM1", "127.0.0.1", "connect:127.0.0.1:", "7\r", true},
  };
  for (const Case& c : cases) {
    lines::Listener board(c.address);
    if (!board.Ready()) {
      ADD_FAILURE() << c.what << ": no listening port on " << c.address;
      continue;
    }
    const std::string value = c.value + std::to_string(board.Port());
    Options options;
    options.withDropFile = false;
    options.callerOnSocket = false;
    options.files = {{c.byVariable ? "DOOR.SYS" : "DOOR32.SYS", c.byVariable ? OnPort1 : Door32Sys("2", "-1")}};
    options.arguments = c.byVariable ? std::vector<std::string>{"DOOR.SYS"} : std::vector<std::string>{"--line", value, "DOOR32.SYS"};
    options.environment = {"PHONEDOOR_COM1=" + (c.byVariable ? value : "absent")};
    Door door(options);
    int caller = board.Accept();
    ASSERT_GE(caller, 0) << c.what;
    std::string seen;
    ASSERT_TRUE(lines::ReadUntil(caller, seen, "Your choice (1-7): ")) << c.what;
    ASSERT_EQ(write(caller, c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
    EXPECT_EQ(door.Finish(), 0) << c.what;
    lines::ReadRest(caller, seen);
    close(caller);
    EXPECT_EQ(seen, Called) << c.what;
    EXPECT_EQ(door.errors, "") << c.what;
  }
}

// The carrier is the connection: the board closing it is the caller hanging up.
TEST(ConnectLine, TheBoardClosingTheConnectionEndsTheCall) {
  lines::Listener board;
  ASSERT_TRUE(board.Ready());
  Options options;
  options.withDropFile = false;
  options.callerOnSocket = false;
  options.files = {{"DOOR32.SYS", Door32Sys("2", "-1")}};
  options.arguments = {"--line", "connect:127.0.0.1:" + std::to_string(board.Port()), "DOOR32.SYS"};
  Door door(options);
  int caller = board.Accept();
  ASSERT_GE(caller, 0);
  std::string seen;
  ASSERT_TRUE(lines::ReadUntil(caller, seen, "Your choice (1-7): "));
  close(caller);
  EXPECT_EQ(door.Finish(3000), 0);
}

TEST(ConnectLine, AConnectionRefusedOrNotWrittenAsOneEndsTheDoorWithOneLine) {
  lines::Listener gone;
  ASSERT_TRUE(gone.Ready());
  const std::string refused = "connect:127.0.0.1:" + std::to_string(gone.Port());
  gone.Close();
  const std::string unreadable = ": not HOST:PORT with a numeric host (127.0.0.1, [::1]) and a port of 1 to 65535";
  const struct {
    std::string value, why;
  } cases[] = {
      {refused, ": Connection refused"},
      {"connect:localhost:2323", unreadable},
      {"connect-telnet:127.0.0.1:0", unreadable},
      {"connect:127.0.0.1:65536", unreadable},
      {"connect:::1:2323", unreadable},
      {"connect:127.0.0.1", unreadable},
  };
  for (const auto& c : cases) {
    Options options;
    options.arguments = {"--line", c.value};
    Door door(options);
    EXPECT_EQ(door.Finish(), 1) << c.value;
    EXPECT_EQ(door.received, "") << c.value;
    EXPECT_EQ(door.errors, "phonedoor: " + c.value + c.why + "; the door ends\n") << c.value;
  }
}

// Every message is a line of its own with the time and the process, at the end of the log, on every
// line; nothing goes to standard error, not even what is said of a word before --log.
TEST(MessageLog, TheDoorsMessagesGoToTheEndOfTheLogOnly) {
  const std::string folder = lines::TempDirectory("phonedoor-log"), log = folder + "/door.log";
  std::ofstream(log, std::ios::binary) << "the board's line\n";
  const std::string absent =
      "phonedoor: COM1 is absent (PHONEDOOR_COM1=absent); the door ends. Set PHONEDOOR_COM1 to the caller's line: " + Lines;
  const struct {
    std::vector<std::string> arguments, environment, messages;
  } runs[] = {
      {{"--line", "absent", "--log", log}, {}, {"phonedoor: the line is absent (--line absent); the door ends. Give --line the caller's line: " + Lines}},
      {{"--log=" + log}, {"PHONEDOOR_COM1=absent"}, {absent}},
      {{"node1", "--log", log}, {"PHONEDOOR_COM1=absent"},
       {"Argument node1: not an existing drop file nor an option; passed over", absent}},
  };
  std::string expected = "the board's line\n";
  for (const auto& run : runs) {
    Options options;
    options.arguments = run.arguments;
    options.environment = run.environment;
    Door door(options);
    EXPECT_EQ(door.Finish(), 0);
    EXPECT_EQ(door.errors, "");
    for (const std::string& message : run.messages) expected += "DATE TIME [0] " + message + "\n";
  }
  // The time and the process differ from run to run: they are checked by their form.
  std::string written = std::regex_replace(lines::ReadWholeFile(log), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[\d+\])"),
                                           "DATE TIME [0]");
  EXPECT_EQ(written, expected);
  std::filesystem::remove_all(folder);
}

TEST(MessageLog, ALogTheDoorCannotWriteEndsItWithOneLine) {
  Options options;
  options.arguments = {"--log", "/no/such/folder/door.log"};
  Door door(options);
  EXPECT_EQ(door.Finish(), 1);
  EXPECT_EQ(door.received, "");
  EXPECT_EQ(door.errors, "--log: the door cannot write to /no/such/folder/door.log\n");
}

// The same door entry on both programs: the Linux one takes the switches, the DOS one says it passes
// each over and takes its call on the PC's serial port.
class NamedLineTest : public e2e::OnEitherProgram {};

TEST_P(NamedLineTest, TheDosProgramPassesTheSwitchesOver) {
  Options options;
  options.arguments = {"--line", "fd:3", "--log=DOOR.LOG"};
  Door door(GetParam(), options);
  EXPECT_EQ(door.LeaveAtMenu(), 0);
  EXPECT_EQ(door.received, Called);
  bool dos = GetParam() == e2e::Program::Dos;
  EXPECT_EQ(door.errors, dos ? door.Message("Argument --line: not taken here; passed over") +
                                   door.Message("Argument --log: not taken here; passed over")
                             : "");
  EXPECT_EQ(door.Exists("DOOR.LOG"), !dos);
}

INSTANTIATE_TEST_SUITE_P(Programs, NamedLineTest, e2e::BothPrograms, e2e::ProgramName);

}  // namespace
