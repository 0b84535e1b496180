// The drop files boards write, each started as the board starts the door: the long DOOR.SYS, a
// DORINFO1.DEF and a DOOR32.SYS named on the command line (local, serial, a telnet socket handed over
// under any number), the files real boards wrote (tests/boards/), and the malformed ones, a handle
// that is no connection among them. Each gives its whole start screen and its exit status. The DOS
// program reads the same DOOR.SYS and DORINFO1.DEF and refuses every DOOR32.SYS.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

using e2e::Door;
using e2e::Door32Sys;
using e2e::DorInfo;
using e2e::LongDoorSys;
using e2e::Options;
using e2e::Program;

// Telnet's IAC WILL ECHO before the key: a telnet line takes it out, a raw one echoes two of its bytes.
const std::string TelnetKeys = "\xFF\xFB\x01" "7\r";

enum class Call { OnLine, Local, Refused };

struct Case {
  const char* what;
  std::map<std::string, std::string> files;
  std::vector<std::string> arguments;
  Call call;
  bool ansi;
  std::string keys = "7\r";
  std::vector<std::string> environment = {};
  std::string errors = "";  // one console message, without its line end
  int lineDescriptor = 3;   // Linux: where the caller's socket is; -1 for no caller at all
};

// A drop file as a real board wrote it (tests/boards/BOARD/NAME), byte for byte.
std::pair<std::string, std::string> BoardFile(const std::string& board, const std::string& name) {
  std::string bytes = lines::ReadWholeFile(std::string(PHONEDOOR_SOURCE_DIR) + "/tests/boards/" + board + "/" + name);
  EXPECT_FALSE(bytes.empty()) << board << "/" << name;
  return {name, bytes};
}

void RunCase(Program program, const Case& c) {
  Options options;
  options.withDropFile = false;
  options.files = c.files;
  options.arguments = c.arguments;
  options.environment = c.environment;
  options.keyboard = "7\n";
  options.callerOnSocket = c.lineDescriptor >= 0;
  options.lineDescriptor = c.lineDescriptor;
  Door door(program, options);
  if (c.call == Call::OnLine) {
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    door.Type(c.keys);
  }
  EXPECT_EQ(door.Finish(), c.call == Call::Refused ? 1 : 0) << c.what;
  std::string screen = c.call == Call::Refused ? "" : e2e::StartScreen(c.ansi) + (c.call == Call::OnLine ? "7\r\n" : "\r\n");
  EXPECT_EQ(door.local, screen) << c.what;
  EXPECT_EQ(door.received, c.call == Call::OnLine ? screen : "") << c.what;
  EXPECT_EQ(door.errors, c.errors.empty() ? "" : door.Message(c.errors)) << c.what;
}

class DropFilesTest : public e2e::OnEitherProgram {};

TEST_P(DropFilesTest, TheLongDoorSys) {
  const Case cases[] = {
      {"52 lines with GR", {{"DOOR.SYS", LongDoorSys("COM1:", 52, "GR")}}, {}, Call::OnLine, true},
      {"52 lines with NG", {{"DOOR.SYS", LongDoorSys("COM1:", 52, "NG")}}, {}, Call::OnLine, false},
      {"31 lines with GR", {{"DOOR.SYS", LongDoorSys("COM1:", 31, "GR")}}, {}, Call::OnLine, true},
      {"31 lines with NG", {{"DOOR.SYS", LongDoorSys("COM1:", 31, "NG")}}, {}, Call::OnLine, false},
      {"COM0: is a local call", {{"DOOR.SYS", LongDoorSys("COM0:", 52, "GR")}}, {}, Call::Local, true},
      {"in lower case, named on the command line", {{"door.sys", LongDoorSys("COM1:", 52, "GR")}}, {"door.sys"},
       Call::OnLine, true},
      // Not the long form: six-line groups, as before. The last group's port line is filler, a local call.
      {"30 lines", {{"DOOR.SYS", LongDoorSys("COM1:", 30, "GR")}}, {}, Call::Local, false},
      // As some boards write it.
      {"line 1 without its colon", {{"DOOR.SYS", LongDoorSys("COM1", 52, "GR")}}, {}, Call::OnLine, true},
      {"COM0 without its colon is a local call", {{"DOOR.SYS", LongDoorSys("COM0", 52, "GR")}}, {}, Call::Local, true},
  };
  for (const Case& c : cases) RunCase(GetParam(), c);
}

TEST_P(DropFilesTest, ADorInfoNamedOnTheCommandLine) {
  const std::string doorSys = "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n";
  const Case cases[] = {
      {"COM1 with graphics 2 is ANSI", {{"DORINFO1.DEF", DorInfo("COM1", "2")}}, {"DORINFO1.DEF"}, Call::OnLine, true},
      // Graphics 1 is what some boards write for ANSI; and any n from 1 to 9, in any case.
      {"graphics 1 is ANSI", {{"dorinfo4.def", DorInfo("COM1", "1")}}, {"dorinfo4.def"}, Call::OnLine, true},
      {"graphics 0 is plain", {{"DORINFO1.DEF", DorInfo("COM1", "0")}}, {"DORINFO1.DEF"}, Call::OnLine, false},
      {"COM0 is a local call", {{"DORINFO1.DEF", DorInfo("COM0", "2")}}, {"DORINFO1.DEF"}, Call::Local, true},
      {"COM3 is the first port", {{"DORINFO1.DEF", DorInfo("COM3", "0")}}, {"DORINFO1.DEF"}, Call::OnLine, false},
      {"not named, DOOR.SYS is read", {{"DORINFO1.DEF", DorInfo("COM1", "0")}, {"DOOR.SYS", doorSys}}, {},
       Call::OnLine, true},
      {"eleven lines", {{"DORINFO1.DEF", DorInfo("COM1", "2", 11)}}, {"DORINFO1.DEF"}, Call::Refused, false, "", {},
       "Drop file DORINFO1.DEF: fewer than 12 lines"},
      {"a port that is not COM and a number", {{"DORINFO1.DEF", DorInfo("1", "2")}}, {"DORINFO1.DEF"}, Call::Refused,
       false, "", {}, "Drop file DORINFO1.DEF: line 4 is not COM and a number"},
  };
  for (const Case& c : cases) RunCase(GetParam(), c);
}

// The form of a DOOR.SYS, not its port line, makes these local calls; on Linux, where tools write
// text that way, the door says so.
TEST_P(DropFilesTest, ALocalCallThatTheFormMadeIsToldWhereToolsWriteTextThatWay) {
  const bool onLinux = GetParam() == Program::Linux;
  const Case cases[] = {
      {"an empty seventh line", {{"DOOR.SYS", "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n\r\n"}}, {}, Call::Local, false,
       "7\r", {}, onLinux ? "Drop file DOOR.SYS: read as a local call, as its last group of six lines is cut short" : ""},
  };
  for (const Case& c : cases) RunCase(GetParam(), c);
}

TEST_P(DropFilesTest, ADoor32SysIsReadOnlyWhenNamedAndOnlyOnLinux) {
  const std::string doorSys = "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n";
  const Case notNamed = {
      "one not named is not read", {{"DOOR32.SYS", Door32Sys("0", "0", "1")}, {"DOOR.SYS", doorSys}}, {}, Call::OnLine, true};
  const Case named = GetParam() == Program::Linux
                         ? Case{"named, it is read", {{"DOOR32.SYS", Door32Sys("0", "0", "1")}, {"DOOR.SYS", doorSys}},
                                {"DOOR32.SYS"}, Call::Local, true}
                         : Case{"named, the DOS program refuses it", {{"DOOR32.SYS", Door32Sys("0", "0", "1")}},
                                {"DOOR32.SYS"}, Call::Refused, false, "", {},
                                "Drop file DOOR32.SYS: this program reads no DOOR32.SYS here; name the board's DOOR.SYS instead"};
  RunCase(GetParam(), notNamed);
  RunCase(GetParam(), named);
}

// The files that boards wrote for a caller with ANSI on, each named as the board's door entry names
// it. The Linux board's files end their lines in a bare LF, which the DOS program does not take.
TEST_P(DropFilesTest, TheFilesBoardsWriteGiveARemoteCallInColour) {
  const bool onLinux = GetParam() == Program::Linux;
  std::vector<Case> cases = {
      {"ENiGMA's DOOR.SYS", {BoardFile("enigma", "DOOR.SYS")}, {"DOOR.SYS"}, Call::OnLine, true},
      {"ENiGMA's DORINFO1.DEF", {BoardFile("enigma", "DORINFO1.DEF")}, {"DORINFO1.DEF"}, Call::OnLine, true},
      {"WWIV's dorinfo1.def", {BoardFile("wwiv", "dorinfo1.def")}, {"dorinfo1.def"}, Call::OnLine, true},
  };
  if (onLinux) cases.push_back({"WWIV's door.sys", {BoardFile("wwiv", "door.sys")}, {"door.sys"}, Call::OnLine, true});
  for (const Case& c : cases) RunCase(GetParam(), c);
}

INSTANTIATE_TEST_SUITE_P(Programs, DropFilesTest, e2e::BothPrograms, e2e::ProgramName);

// A board that writes comm type 0 for every call and its caller's socket on line 2 (WWIV on Linux,
// descriptor 4): a telnet call on that socket. The same file with no socket under the number, as
// for the sysop's own log-on, is a local call. ENiGMA's comm type 2 and handle -1 take --line.
TEST(DropFilesOnLinux, TheDoor32SysFilesBoardsWrite) {
  const Case cases[] = {
      {"WWIV's, its caller on descriptor 4", {BoardFile("wwiv", "door32.sys")}, {"door32.sys"}, Call::OnLine, true,
       TelnetKeys, {"PHONEDOOR_COM1=absent"}, "", 4},
      {"WWIV's, no socket under the number", {BoardFile("wwiv", "door32.sys")}, {"door32.sys"}, Call::Local, true,
       "7\r", {}, "", -1},
      {"WWIV's, a socket elsewhere", {BoardFile("wwiv", "door32.sys")}, {"door32.sys"}, Call::Local, true},
      {"ENiGMA's, with --line", {BoardFile("enigma", "door32.sys")}, {"door32.sys", "--line", "fd:3"}, Call::OnLine, true},
      {"ENiGMA's, without", {BoardFile("enigma", "door32.sys")}, {"door32.sys"}, Call::Refused, false, "", {},
       "Drop file door32.sys: line 2, the handle, is not an open connection"},
  };
  for (const Case& c : cases) RunCase(Program::Linux, c);
}

// Linux only from here: the DOS program reads no DOOR32.SYS (above), and a handle handed over is a
// Linux descriptor.
TEST(DropFilesOnLinux, ADoor32SysNamedOnTheCommandLine) {
  const Case cases[] = {
      {"comm type 0 is a local call", {{"DOOR32.SYS", Door32Sys("0", "0", "1")}}, {"DOOR32.SYS"}, Call::Local, true},
      {"comm type 1 is the first port", {{"door32.sys", Door32Sys("1", "0", "0")}}, {"door32.sys"}, Call::OnLine, false},
      // The socket is descriptor 3; the drop file's handle, not PHONEDOOR_COM1, puts the call on it.
      {"comm type 2 speaks telnet on the handle", {{"DOOR32.SYS", Door32Sys("2", "3", "1")}}, {"DOOR32.SYS"},
       Call::OnLine, true, TelnetKeys, {"PHONEDOOR_COM1=absent"}},
      {"emulation 0 is plain text", {{"DOOR32.SYS", Door32Sys("2", "3", "0")}}, {"DOOR32.SYS"}, Call::OnLine, false,
       TelnetKeys, {"PHONEDOOR_COM1=absent"}},
  };
  for (const Case& c : cases) RunCase(Program::Linux, c);
}

TEST(DropFilesOnLinux, AMalformedDoor32SysIsRefusedWithOneLine) {
  const Case cases[] = {
      {"ten lines", {{"DOOR32.SYS", Door32Sys("2", "3", "1").substr(0, 50)}}, {"DOOR32.SYS"}, Call::Refused, false, "", {},
       "Drop file DOOR32.SYS: fewer than 11 lines"},
      {"comm type 3", {{"DOOR32.SYS", Door32Sys("3", "3", "1")}}, {"DOOR32.SYS"}, Call::Refused, false, "", {},
       "Drop file DOOR32.SYS: line 1, the comm type, is not 0, 1 or 2"},
  };
  for (const Case& c : cases) RunCase(Program::Linux, c);
}

// Only a connected socket is a caller's line. The harness leaves standard input, output and error on
// files, as a board may leave a log open under the number it writes.
TEST(DropFilesOnLinux, AHandleThatIsNoConnectionIsRefusedWithOneLine) {
  for (const char* handle : {"0", "1", "2", "-1", "9"}) {
    RunCase(Program::Linux, {handle, {{"DOOR32.SYS", Door32Sys("2", handle)}}, {"DOOR32.SYS"}, Call::Refused, false, "",
                             {}, "Drop file DOOR32.SYS: line 2, the handle, is not an open connection"});
  }
}

TEST(DropFilesOnLinux, AHandleOnAFileLeavesTheFileAsItWas) {
  const std::string folder = lines::TempDirectory("phonedoor-handle"), log = folder + "/board.log";
  std::ofstream(log, std::ios::binary) << "the board's own log\r\n";
  Options options;
  options.withDropFile = false;
  options.files = {{"DOOR32.SYS", Door32Sys("2", "3")}};
  options.arguments = {"DOOR32.SYS"};
  options.ownLine = open(log.c_str(), O_RDWR);
  Door door(options);
  EXPECT_EQ(door.Finish(), 1);
  close(options.ownLine);
  EXPECT_EQ(lines::ReadWholeFile(log), "the board's own log\r\n");
  EXPECT_EQ(door.errors, "Drop file DOOR32.SYS: line 2, the handle, is not an open connection\n");
  std::filesystem::remove_all(folder);
}

// A board may start the door with the connection as its standard input (and output and error too)
// and write 0: the caller gets the screens once, with no echo and no message among them.
TEST(DropFilesOnLinux, AConnectionIsTakenWhateverItsNumber) {
  for (bool asEverything : {false, true}) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Options options;
    options.withDropFile = false;
    options.callerOnSocket = false;
    options.files = {{"DOOR32.SYS", Door32Sys("2", "0")}};
    options.arguments = {"DOOR32.SYS", "--no-such-switch"};
    e2e::Door door(e2e::StartLinux([line = pair[1], asEverything] {
      for (int fd : {0, 1, 2})
        if (fd == 0 || asEverything) dup2(line, fd);
    }), options);
    close(pair[1]);
    std::string seen;
    ASSERT_TRUE(lines::ReadUntil(pair[0], seen, "Your choice (1-7): ")) << asEverything;
    ASSERT_EQ(write(pair[0], TelnetKeys.data(), TelnetKeys.size()), static_cast<ssize_t>(TelnetKeys.size()));
    EXPECT_EQ(door.Finish(), 0) << asEverything;
    lines::ReadRest(pair[0], seen);
    close(pair[0]);
    EXPECT_EQ(seen, e2e::StartScreen(true) + "7\r\n") << asEverything;
    EXPECT_EQ(door.local, asEverything ? "" : seen) << asEverything;
    EXPECT_EQ(door.errors.empty(), asEverything) << asEverything;
  }
}

}  // namespace
