// The drop files boards write, each started as the board starts the door: the long DOOR.SYS, a
// DORINFO1.DEF and a DOOR32.SYS named on the command line (local, serial, a telnet socket handed
// over), and the malformed ones. Each gives its whole start screen and its exit status. The DOS
// program reads the same DOOR.SYS and DORINFO1.DEF and refuses every DOOR32.SYS.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/door_under_test.h"

namespace {

using e2e::Door;
using e2e::Options;
using e2e::Program;

// A long DOOR.SYS of count lines: line 1, 38400 on line 2, 45 minutes on line 19, the graphics line
// 20, and filler everywhere else.
std::string LongDoorSys(const std::string& first, int count, const std::string& graphics) {
  std::string bytes;
  for (int n = 1; n <= count; n++)
    bytes += (n == 1 ? first : n == 2 ? "38400" : n == 19 ? "45" : n == 20 ? graphics : "Y") + "\r\n";
  return bytes;
}

std::string Door32(const std::string& type, const std::string& handle, const std::string& emulation) {
  return type + "\r\n" + handle + "\r\n38400\r\nBoard\r\n7\r\nJo Caller\r\nJo\r\n100\r\n45\r\n" + emulation + "\r\n1\r\n";
}

// A DORINFO1.DEF of thirteen lines, or fewer: the port on line 4, the speed on line 5, the graphics
// on line 10, the minutes left on line 12.
std::string DorInfo(const std::string& port, const std::string& graphics, int lines = 13) {
  const std::string all[] = {"Night Owl BBS", "Sam", "Sysop", port, "2400 BAUD,N,8,1", "0", "JO", "CALLER",
                             "Springfield", graphics, "10", "45", "-1"};
  std::string bytes;
  for (int n = 0; n < lines; n++) bytes += all[n] + "\r\n";
  return bytes;
}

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
};

void RunCase(Program program, const Case& c) {
  Options options;
  options.withDropFile = false;
  options.files = c.files;
  options.arguments = c.arguments;
  options.environment = c.environment;
  options.keyboard = "7\n";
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
      {"line 1 without its colon", {{"DOOR.SYS", LongDoorSys("COM1", 52, "GR")}}, {}, Call::Local, false},
  };
  for (const Case& c : cases) RunCase(GetParam(), c);
}

TEST_P(DropFilesTest, ADorInfoNamedOnTheCommandLine) {
  const std::string doorSys = "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n";
  const Case cases[] = {
      {"COM1 with graphics 2 is ANSI", {{"DORINFO1.DEF", DorInfo("COM1", "2")}}, {"DORINFO1.DEF"}, Call::OnLine, true},
      // Graphics 1 is high-bit characters without colour; and any n from 1 to 9, in any case.
      {"graphics 1 is plain", {{"dorinfo4.def", DorInfo("COM1", "1")}}, {"dorinfo4.def"}, Call::OnLine, false},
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
      {"bare LF line ends", {{"DOOR.SYS", "x\n1\n9600\n30\nG\nx\n"}}, {}, Call::Local, false, "7\r", {},
       onLinux ? "Drop file DOOR.SYS: read as a local call, as its lines end in a bare LF, not CR LF" : ""},
      {"an empty seventh line", {{"DOOR.SYS", "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n\r\n"}}, {}, Call::Local, false,
       "7\r", {}, onLinux ? "Drop file DOOR.SYS: read as a local call, as its last group of six lines is cut short" : ""},
  };
  for (const Case& c : cases) RunCase(GetParam(), c);
}

TEST_P(DropFilesTest, ADoor32SysIsReadOnlyWhenNamedAndOnlyOnLinux) {
  const std::string doorSys = "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n";
  const Case notNamed = {
      "one not named is not read", {{"DOOR32.SYS", Door32("0", "0", "1")}, {"DOOR.SYS", doorSys}}, {}, Call::OnLine, true};
  const Case named = GetParam() == Program::Linux
                         ? Case{"named, it is read", {{"DOOR32.SYS", Door32("0", "0", "1")}, {"DOOR.SYS", doorSys}},
                                {"DOOR32.SYS"}, Call::Local, true}
                         : Case{"named, the DOS program refuses it", {{"DOOR32.SYS", Door32("0", "0", "1")}},
                                {"DOOR32.SYS"}, Call::Refused, false, "", {},
                                "Drop file DOOR32.SYS: this program reads no DOOR32.SYS here; name the board's DOOR.SYS instead"};
  RunCase(GetParam(), notNamed);
  RunCase(GetParam(), named);
}

INSTANTIATE_TEST_SUITE_P(Programs, DropFilesTest, e2e::BothPrograms, e2e::ProgramName);

// Linux only from here: the DOS program reads no DOOR32.SYS (above), and a handle handed over is a
// Linux descriptor.
TEST(DropFilesOnLinux, ADoor32SysNamedOnTheCommandLine) {
  const Case cases[] = {
      {"comm type 0 is a local call", {{"DOOR32.SYS", Door32("0", "0", "1")}}, {"DOOR32.SYS"}, Call::Local, true},
      {"comm type 1 is the first port", {{"door32.sys", Door32("1", "0", "0")}}, {"door32.sys"}, Call::OnLine, false},
      // The socket is descriptor 3; the drop file's handle, not PHONEDOOR_COM1, puts the call on it.
      {"comm type 2 speaks telnet on the handle", {{"DOOR32.SYS", Door32("2", "3", "1")}}, {"DOOR32.SYS"},
       Call::OnLine, true, TelnetKeys, {"PHONEDOOR_COM1=absent"}},
      {"emulation 0 is plain text", {{"DOOR32.SYS", Door32("2", "3", "0")}}, {"DOOR32.SYS"}, Call::OnLine, false,
       TelnetKeys, {"PHONEDOOR_COM1=absent"}},
  };
  for (const Case& c : cases) RunCase(Program::Linux, c);
}

TEST(DropFilesOnLinux, AMalformedDoor32SysIsRefusedWithOneLine) {
  const Case cases[] = {
      {"ten lines", {{"DOOR32.SYS", Door32("2", "3", "1").substr(0, 50)}}, {"DOOR32.SYS"}, Call::Refused, false, "", {},
       "Drop file DOOR32.SYS: fewer than 11 lines"},
      {"comm type 3", {{"DOOR32.SYS", Door32("3", "3", "1")}}, {"DOOR32.SYS"}, Call::Refused, false, "", {},
       "Drop file DOOR32.SYS: line 1, the comm type, is not 0, 1 or 2"},
      {"a handle that is no open descriptor", {{"DOOR32.SYS", Door32("2", "9", "1")}}, {"DOOR32.SYS"}, Call::Refused,
       false, "", {}, "Drop file DOOR32.SYS: line 2, the handle, is not an open connection"},
  };
  for (const Case& c : cases) RunCase(Program::Linux, c);
}

}  // namespace
