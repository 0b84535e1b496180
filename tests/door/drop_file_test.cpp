// The drop file over the fake platform's files: the number rule, both DOOR.SYS forms, DOOR32.SYS,
// DORINFOn.DEF, which file is read, and the line that says a DOOR.SYS's form made a local call.
#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/file_path.h"
#include "door/caller_link.h"
#include "tests/support/fake_platform.h"

namespace {

// Each test puts bytes in a file on the fake platform, may give that file's name to NameDropFile,
// runs ReadDropFile under fake::RunUntilExit, and then compares the globals Settings and Caller
// with what the bytes should give. For a file that must be refused, the exit status and the exact
// console text are compared instead. The name given, the node given, the two globals and the
// fake's records are shared by the tests, so a case has to start with fake::Reset, then write and
// name its file, and only then read. The case tables hold the format rules, one row to a rule.
class DropFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // A name given by an earlier test must not reach the next one: the tests that name no file
    // count on DOOR.SYS in the current directory being read.
    NameDropFile("", 0);
  }

  // Reads a drop file; the exit status when reading it ended the program, else -1.
  int ReadDropFileOf(const std::string& bytes) {
    fake::WriteFile("DOOR.SYS", bytes);
    return fake::RunUntilExit(ReadDropFile);
  }
};

// The bound is five characters, the length to which a number in the drop file is cut, so a case's
// text must be no longer than that.
BoundedText<5> Text(const char* s) { return BoundedText<5>(s, static_cast<uint16_t>(strlen(s))); }

// Leading blanks are skipped, then come at most one sign, an optional $ for hexadecimal, and
// digits to the very end; a text that breaks this gives 0, as a trailing blank, a tab or a second
// sign does. Values keep their low 16 bits as a signed number: 38400 - 65536 is -27136, $FFFF is
// -1, and 99999 - 131072 is -31073.
TEST(ParseNumberTest, FollowsTheDropFileNumberRule) {
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {
      {"1", 1},      {"  2", 2},     {"0", 0},       {"-12", -12},    {"+7", 7},       {"$1F", 31},
      {"$ff", 255},  {"-$10", -16},  {"$FFFF", -1},  {"38400", -27136}, {"11520", 11520}, {"99999", -31073},
      {"", 0},       {"   ", 0},     {"2 ", 0},      {"COM1", 0},     {"+", 0},        {"-", 0},
      {"$", 0},      {"+$", 0},      {"--1", 0},     {"\t1", 0},      {"$G", 0},       {"1$", 0},
      {"12a", 0},    {" - 1", 0},
  };
  // The quotes around the text make leading and trailing blanks visible in a failure, where
  // several cases differ in nothing else.
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(Text(c.text)), c.value) << '"' << c.text << '"';
}

// A long DOOR.SYS of count lines: line 1, the speed, the minutes (line 19) and the graphics (line 20)
// as given, every other line "x".
std::string LongDoorSys(const std::string& first, int count, const std::string& minutes = "45",
                        const std::string& graphics = "GR") {
  std::string bytes;
  for (int n = 1; n <= count; n++) {
    // The filler "x" is no number and no graphics text, so a line read from the wrong place gives
    // 0 or false instead of a plausible value. A count below 19 or 20 leaves out the minutes or
    // the graphics altogether.
    std::string line = n == 1 ? first : n == 2 ? "38400" : n == 19 ? minutes : n == 20 ? graphics : "x";
    bytes += line + "\r\n";
  }
  return bytes;
}

// The same lines ended by a bare LF, as Linux tools write them.
std::string BareLf(std::string bytes) {
  // Erasing one character at the match removes the CR and leaves the LF at the same index, so the
  // next search goes on from there and the loop needs no step of its own.
  for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos;) bytes.erase(at, 1);
  return bytes;
}

TEST_F(DropFileTest, DoorSysSetsTheSettings) {
  struct Case {
    const char* what;
    std::string bytes;
    // The speed is kept in 16 signed bits as ParseNumber returns it, so 38400 is expected as
    // -27136 and 115200, cut to "11520", as 11520.
    int16_t port, baud, minutes;
    bool ansi;
  } cases[] = {
      {"six lines", "COM1:\r\n1\r\n2400\r\n30\r\nG\r\nx\r\n", 1, 2400, 30, true},
      {"a long baud line is cut to five", "x\r\n1\r\n115200\r\n30\r\nG\r\nx\r\n", 1, 11520, 30, true},
      {"38400 wraps", "x\r\n2\r\n38400\r\n30\r\nG\r\nx\r\n", 2, -27136, 30, true},
      {"small g", "x\r\n1\r\n2400\r\n30\r\ng\r\nx\r\n", 1, 2400, 30, false},
      {"G and a blank", "x\r\n1\r\n2400\r\n30\r\nG \r\nx\r\n", 1, 2400, 30, false},
      {"blank and G", "x\r\n1\r\n2400\r\n30\r\n G\r\nx\r\n", 1, 2400, 30, false},
      {"a longer text", "x\r\n1\r\n2400\r\n30\r\nGR\r\nx\r\n", 1, 2400, 30, false},
      {"a port of 2 and a blank", "x\r\n2 \r\n2400\r\n30\r\nG\r\nx\r\n", 0, 2400, 30, true},
      {"a seventh empty line starts a group", "x\r\n1\r\n2400\r\n30\r\nG\r\nx\r\n\r\n", 0, 0, 0, false},
      {"the last group wins", "x\r\n1\r\n2400\r\n30\r\nG\r\nx\r\nx\r\n2\r\n300\r\n5\r\nN\r\nx\r\n", 2, 300, 5, false},
      // Linux boards end lines as Linux tools do.
      {"bare LF line ends", "x\n1\n2400\n30\nG\nx\n", 1, 2400, 30, true},
      {"CR LF and bare LF mixed", "x\r\n1\n2400\r\n30\nG\r\nx\n", 1, 2400, 30, true},
      {"a Ctrl-Z after line 3", "x\r\n1\r\n2400\r\n\x1a" "30\r\nG\r\nx\r\n", 1, 2400, 0, false},
      {"no line at all", "", 0, 0, 0, false},
      {"a Ctrl-Z first", "\x1ax\r\n1\r\n", 0, 0, 0, false},
      {"a group cut short", "x\r\n1\r\n", 1, 0, 0, false},
      // The long form.
      {"52 lines with GR", LongDoorSys("COM1:", 52), 1, -27136, 45, true},
      {"31 lines with NG", LongDoorSys("COM1:", 31, "12", "NG"), 1, -27136, 12, false},
      {"COM0: is a local call", LongDoorSys("COM0:", 52), 0, -27136, 45, true},
      {"COM2: is the second port", LongDoorSys("COM2:", 52), 2, -27136, 45, true},
      {"a graphics line of GR and more", LongDoorSys("COM1:", 52, "45", "GR "), 1, -27136, 45, false},
      {"115200 is cut to five characters", "COM1:\r\n115200\r\n" + LongDoorSys("COM1:", 52).substr(14), 1, 11520, 45, true},
      // Not the long form: read as six-line groups, whose last group here is "x" lines or cut short.
      {"30 lines", LongDoorSys("COM1:", 30), 0, 0, 0, false},
      {"line 1 without the colon", LongDoorSys("COM1", 52), 1, -27136, 45, true},
      {"COM0 without the colon is a local call", LongDoorSys("COM0", 52), 0, -27136, 45, true},
      {"the long form in bare LF line ends", BareLf(LongDoorSys("COM1", 52)), 1, -27136, 45, true},
      {"line 1 with no digits", LongDoorSys("COM:", 52), 0, 0, 0, false},
      {"line 1 of COM alone", LongDoorSys("COM", 52), 0, 0, 0, false},
      {"line 1 with two colons", LongDoorSys("COM1::", 52), 0, 0, 0, false},
      {"six digits without the colon", LongDoorSys("COM123456", 52), 0, 0, 0, false},
      {"five digits without the colon", LongDoorSys("COM00002", 52), 2, -27136, 45, true},
      {"line 1 in small letters", LongDoorSys("com1:", 52), 0, 0, 0, false},
      {"line 1 with a blank", LongDoorSys("COM1: ", 52), 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // No row expects a 9, so a port, speed or minutes that ReadDropFile leaves unwritten fails the
    // case. Even the empty file has to set them to 0.
    Settings = CallSettings{9, 9, 9, true, false};
    ASSERT_EQ(ReadDropFileOf(c.bytes), -1) << c.what;
    EXPECT_EQ(Settings.PortNumber, c.port) << c.what;
    EXPECT_EQ(Settings.BaudRate, c.baud) << c.what;
    EXPECT_EQ(Settings.MinutesLeft, c.minutes) << c.what;
    EXPECT_EQ(Settings.AnsiFlag, c.ansi) << c.what;
    // The local flag has to follow from the port number alone: a port line of "2 " parses to 0 and
    // so makes a local call too.
    EXPECT_EQ(Settings.LocalFlag, c.port == 0) << c.what;
  }
}

// A DOOR32.SYS: comm type, handle, speed, then lines 4 to 8, the minutes and the emulation, node.
std::string Door32(const std::string& type, const std::string& handle, const std::string& emulation = "1") {
  return type + "\r\n" + handle + "\r\n38400\r\nBoard\r\n7\r\nJo Caller\r\nJo\r\n100\r\n45\r\n" + emulation + "\r\n1\r\n";
}

// The port becomes 0 only for comm type 0 when the platform finds no connection under the handle;
// otherwise it is 1, whatever the handle's number. The name is matched without regard to case. A
// handle that does not parse is passed on as -1 and is no error in itself: the platform's answer
// decides, as the malformed cases show from the other side.
TEST_F(DropFileTest, ANamedDoor32SysSetsTheLineFromItsCommType) {
  struct Case {
    const char* what;
    std::string name, bytes;
    int16_t port;
    bool ansi;
    int32_t handle;  // as the platform is given it
    bool connected = false;  // whether the platform finds a caller's connection under it
  } cases[] = {
      {"comm type 0 is local", "DOOR32.SYS", Door32("0", "0"), 0, true, 0},
      {"comm type 0 of a handle of -1 is local", "DOOR32.SYS", Door32("0", "-1"), 0, true, -1},
      // A board that writes 0 for every caller, and hands the caller over all the same.
      {"comm type 0 over a caller's connection is remote", "DOOR32.SYS", Door32("0", "4"), 1, true, 4, true},
      {"comm type 1 is the first port", "door32.sys", Door32("1", "4", "0"), 1, false, 4},
      {"comm type 2 hands over the handle", "Door32.Sys", Door32("2", "7"), 1, true, 7},
      {"bare LF line ends", "door32.sys", BareLf(Door32("2", "7")), 1, true, 7},
      {"an emulation above 1 is ANSI", "DOOR32.SYS", Door32("2", "7", "4"), 1, true, 7},
      // A platform that takes these has its line from elsewhere (--line).
      {"a handle of -1", "DOOR32.SYS", Door32("2", "-1"), 1, true, -1},
      {"a handle that is no number is -1", "DOOR32.SYS", Door32("2", "x7"), 1, true, -1},
  };
  for (const Case& c : cases) {
    fake::Reset();
    // This has to follow the reset and come before the read, since it is during the read that the
    // platform is asked about the handle.
    fake::TheDoor32Line.connected = c.connected;
    fake::WriteFile(c.name, c.bytes);
    ASSERT_TRUE(NameDropFile(c.name.data(), static_cast<uint16_t>(c.name.size()))) << c.what;
    ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1) << c.what;
    EXPECT_EQ(Settings.PortNumber, c.port) << c.what;
    EXPECT_EQ(Settings.LocalFlag, c.port == 0) << c.what;
    EXPECT_EQ(Settings.BaudRate, -27136) << c.what;
    EXPECT_EQ(Settings.MinutesLeft, 45) << c.what;
    EXPECT_EQ(Settings.AnsiFlag, c.ansi) << c.what;
    // Each row's file begins with a one-digit comm type, so '2' - '0' gives the 2 expected. Type 0
    // has to reach the platform as well, or a connection under its handle would go unnoticed.
    EXPECT_EQ(fake::TheDoor32Line.commType, c.bytes[0] - '0') << c.what;
    EXPECT_EQ(fake::TheDoor32Line.handle, c.handle) << c.what;
  }
}

// The line count and the comm type are refused even though the platform would accept the line. The
// handle is refused only on the platform's answer, and its text then picks the message: "x7" and
// "-" are not numbers, while "-1" is a number that is no open connection, though "x7" too is
// handed over as -1.
TEST_F(DropFileTest, AMalformedDoor32SysEndsWithOneLineAndStatus1) {
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t platformAnswer;
    const char* message;
  } cases[] = {
      {"ten lines", Door32("2", "7").substr(0, Door32("2", "7").size() - 3), 0, "fewer than 11 lines"},
      {"comm type 3", Door32("3", "7"), 0, "line 1, the comm type, is not 0, 1 or 2"},
      {"a comm type that is no number", Door32("telnet", "7"), 0, "line 1, the comm type, is not 0, 1 or 2"},
      {"an empty comm type", Door32("", "7"), 0, "line 1, the comm type, is not 0, 1 or 2"},
      {"a handle that is no number", Door32("2", "x7"), platform::ErrInvalidHandle, "line 2, the handle, is not a number"},
      {"a lone minus", Door32("2", "-"), platform::ErrInvalidHandle, "line 2, the handle, is not a number"},
      {"a handle that is not open", Door32("2", "7"), platform::ErrInvalidHandle,
       "line 2, the handle, is not an open connection"},
      {"a handle of -1", Door32("2", "-1"), platform::ErrInvalidHandle, "line 2, the handle, is not an open connection"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::TheDoor32Line.result = c.platformAnswer;
    fake::WriteFile("DOOR32.SYS", c.bytes);
    ASSERT_TRUE(NameDropFile("DOOR32.SYS", 10));
    EXPECT_EQ(fake::RunUntilExit(ReadDropFile), 1) << c.what;
    // Comparing the whole console text also proves that no run-time error report follows the one
    // line, unlike for a file that cannot be opened.
    EXPECT_EQ(fake::TheConsole.messages, std::string("Drop file DOOR32.SYS: ") + c.message + "\n") << c.what;
  }
}

// A DORINFO1.DEF: the board, the sysop's two names, then the port, the speed, a network flag, the
// caller's names and town, the graphics, the security level, the minutes left and the FOSSIL flag.
std::string DorInfo(const std::string& port, const std::string& speed = "2400 BAUD,N,8,1",
                    const std::string& graphics = "2", int lines = 13) {
  const std::string all[] = {"Night Owl BBS", "Sam", "Sysop", port, speed, "0", "JO", "CALLER", "Springfield",
                             graphics, "10", "45", "-1"};
  std::string bytes;
  // The array has 13 entries, so lines must not be above 13; a smaller count cuts the file after a
  // whole line.
  for (int n = 0; n < lines; n++) bytes += all[n] + "\r\n";
  return bytes;
}

TEST_F(DropFileTest, ANamedDorInfoSetsThePortSpeedGraphicsAndMinutes) {
  struct Case {
    const char* what;
    std::string name, bytes;
    int16_t port, baud;
    bool ansi;
  } cases[] = {
      {"COM1 with ANSI", "DORINFO1.DEF", DorInfo("COM1"), 1, 2400, true},
      {"COM0 is a local call", "DORINFO1.DEF", DorInfo("COM0"), 0, 2400, true},
      {"COM2 is the second port", "dorinfo2.def", DorInfo("COM2"), 2, 2400, true},
      {"COM3 is the first port", "DorInfo9.Def", DorInfo("COM3"), 3, 2400, true},
      {"graphics 1 is ANSI, as some boards write it", "DORINFO1.DEF", DorInfo("COM1", "9600 BAUD,N,8,1", "1"), 1,
       9600, true},
      {"graphics 0 is plain", "DORINFO1.DEF", DorInfo("COM1", "9600 BAUD,N,8,1", "0"), 1, 9600, false},
      {"graphics above 2 is ANSI", "DORINFO1.DEF", DorInfo("COM1", "300 BAUD", "3"), 1, 300, true},
      {"38400 wraps as in DOOR.SYS", "DORINFO1.DEF", DorInfo("COM1", "38400 BAUD,N,8,1"), 1, -27136, true},
      {"a speed with no blank after it", "DORINFO1.DEF", DorInfo("COM1", "19200"), 1, 19200, true},
      {"twelve lines, no FOSSIL line", "DORINFO1.DEF", DorInfo("COM1", "2400 BAUD,N,8,1", "2", 12), 1, 2400, true},
      {"bare LF line ends", "DORINFO1.DEF", "BBS\nSam\nSysop\nCOM1\n2400 BAUD\n0\nJO\nCALLER\nTown\n2\n10\n45\n", 1, 2400,
       true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::WriteFile(c.name, c.bytes);
    ASSERT_TRUE(NameDropFile(c.name.data(), static_cast<uint16_t>(c.name.size()))) << c.what;
    ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1) << c.what << ": " << fake::TheConsole.messages;
    EXPECT_EQ(Settings.PortNumber, c.port) << c.what;
    EXPECT_EQ(Settings.LocalFlag, c.port == 0) << c.what;
    EXPECT_EQ(Settings.BaudRate, c.baud) << c.what;
    EXPECT_EQ(Settings.MinutesLeft, 45) << c.what;
    EXPECT_EQ(Settings.AnsiFlag, c.ansi) << c.what;
    // The COM0 row is a local call too, but its port line asked for that, so nothing is to be
    // told.
    EXPECT_EQ(fake::TheConsole.messages, "") << c.what;
  }
}

TEST_F(DropFileTest, AMalformedDorInfoEndsWithOneLineAndStatus1) {
  struct Case {
    const char* what;
    std::string bytes, message;
  } cases[] = {
      {"eleven lines", DorInfo("COM1", "2400 BAUD,N,8,1", "2", 11), "fewer than 12 lines"},
      {"a port of a number alone", DorInfo("1"), "line 4 is not COM and a number"},
      {"COM without a number", DorInfo("COM"), "line 4 is not COM and a number"},
      {"COM and a colon", DorInfo("COM1:"), "line 4 is not COM and a number"},
      {"com in small letters", DorInfo("com1"), "line 4 is not COM and a number"},
      {"a blank after the number", DorInfo("COM1 "), "line 4 is not COM and a number"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::WriteFile("DORINFO1.DEF", c.bytes);
    ASSERT_TRUE(NameDropFile("DORINFO1.DEF", 12));
    EXPECT_EQ(fake::RunUntilExit(ReadDropFile), 1) << c.what;
    EXPECT_EQ(fake::TheConsole.messages, "Drop file DORINFO1.DEF: " + c.message + "\n") << c.what;
  }
}

TEST_F(DropFileTest, ANamedFileIsReadInTheFormItsNameSays) {
  // Six lines are too few for either of the other forms, which need 11 and 12, so taking a name
  // for the wrong form ends the program with status 1 rather than giving a speed of 1200.
  const std::string doorSys = "x\r\n1\r\n1200\r\n30\r\nG\r\nx\r\n";
  // Names that are neither DOOR32.SYS nor DORINFOn.DEF, for all their likeness, are DOOR.SYS.
  for (const char* name : {"MYDOOR32.SYS", "DORINFO0.DEF", "DORINFO10.DEF", "DORINFO.DEF", "DOOR32.SYS.BAK"}) {
    fake::Reset();
    fake::WriteFile(name, doorSys);
    ASSERT_TRUE(NameDropFile(name, static_cast<uint16_t>(strlen(name))));
    ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1) << name;
    EXPECT_EQ(Settings.BaudRate, 1200) << name;
    // The -1 is what the reset leaves: no comm type was handed to the platform.
    EXPECT_EQ(fake::TheDoor32Line.commType, -1) << name;
  }
  // Only the name counts, not its folder.
  fake::Reset();
  // The folder bears a name that would pick the DORINFO form, so a match on anything but the last
  // part of the path would fail here.
  mkdir("DORINFO1.DEF", 0755);
  fake::WriteFile("DORINFO1.DEF/NODE.SYS", doorSys);
  ASSERT_TRUE(NameDropFile("DORINFO1.DEF/NODE.SYS", 21));
  ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1);
  EXPECT_EQ(Settings.BaudRate, 1200);
}

// Who the call is for: each form's names and node as the board wrote them, --node over the file's.
TEST_F(DropFileTest, TheCallerAndTheNodeComeFromTheFormsThatCarryThem) {
  std::string longForm = LongDoorSys("COM1:", 52);
  // Replaces line n, counted from 1, in its own copy of the bytes, so calls can be nested. For n
  // of 4 the loop passes three line ends and stops at the fourth line's first byte. The text must
  // have at least n lines, each ended by CR LF.
  auto withLine = [](std::string bytes, int n, const std::string& line) {
    size_t at = 0;
    for (int i = 1; i < n; i++) at = bytes.find("\r\n", at) + 2;
    return bytes.replace(at, bytes.find("\r\n", at) - at, line);
  };
  // Five characters over the bound of 40. A first name cut to 38 leaves room for the blank and one
  // letter, so "CALLER" shrinks to "C"; one of 40 or more leaves room for neither.
  const std::string fortyFive(45, 'N');
  struct Case {
    const char* what;
    std::string name, bytes, callerName, realName;
    uint16_t node;
  } cases[] = {
      {"the long DOOR.SYS", "DOOR.SYS", withLine(withLine(longForm, 4, "3"), 10, "Jo Caller"), "Jo Caller", "", 3},
      {"a long name is cut to its bound", "DOOR.SYS", withLine(longForm, 10, fortyFive), fortyFive.substr(0, 40), "", 0},
      {"the board's bytes are kept as they are", "DOOR.SYS", withLine(longForm, 10, "\x1b[2J\x7f"), "\x1b[2J\x7f", "", 0},
      {"a node that is no number", "DOOR.SYS", withLine(longForm, 4, "one"), "x", "", 0},
      {"the six-line DOOR.SYS names nobody", "DOOR.SYS", "x\r\n1\r\n2400\r\n30\r\nG\r\nSYSOP\r\n", "", "", 0},
      {"thirty lines are six-line groups", "DOOR.SYS", withLine(LongDoorSys("COM1:", 30), 4, "3"), "", "", 0},
      {"DOOR32.SYS: the handle, the real name", "DOOR32.SYS", Door32("2", "7"), "Jo", "Jo Caller", 1},
      {"DORINFO3.DEF: first and last name", "DORINFO3.DEF", DorInfo("COM1"), "JO CALLER", "", 3},
      {"an empty last name", "dorinfo9.def", withLine(DorInfo("COM1"), 8, ""), "JO", "", 9},
      {"an empty first name", "DORINFO1.DEF", withLine(DorInfo("COM1"), 7, ""), "CALLER", "", 1},
      {"the two names are cut to the bound together", "DORINFO1.DEF", withLine(DorInfo("COM1"), 7, fortyFive.substr(0, 38)),
       fortyFive.substr(0, 38) + " C", "", 1},
      {"a first name at the bound leaves no room", "DORINFO1.DEF", withLine(DorInfo("COM1"), 7, fortyFive),
       fortyFive.substr(0, 40), "", 1},
  };
  // A given node of 0 means that none was given and the file's node counts; 12 has to win over
  // every form, also over one that carries no node.
  for (uint16_t given : {0, 12}) {
    for (const Case& c : cases) {
      fake::Reset();
      // The remains of an earlier call: a form without a name or a node has to clear them, not
      // leave them standing.
      Caller.name = BoundedText<CallerNameLength>("earlier");
      Caller.node = 99;
      fake::WriteFile(c.name, c.bytes);
      ASSERT_TRUE(NameDropFile(c.name.data(), static_cast<uint16_t>(c.name.size()))) << c.what;
      GiveNode(given);
      ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1) << c.what << ": " << fake::TheConsole.messages;
      // The string is built from the pointer and the length because the text is counted, and
      // control bytes such as ESC have to compare exactly.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(Caller.name.chars), Caller.name.Length()), c.callerName) << c.what;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(Caller.realName.chars), Caller.realName.Length()), c.realName)
          << c.what;
      EXPECT_EQ(Caller.node, given ? given : c.node) << c.what;
    }
  }
  // The loop ends with 12 given, and SetUp does not take a given node back, so it is done here for
  // the tests that follow.
  GiveNode(0);
}

TEST_F(DropFileTest, ANamedFileThatIsNotThereIsTheRunTimeReportOfError2) {
  // Never the DOOR.SYS of the current directory, which may be another call's.
  fake::WriteFile("DOOR.SYS", "x\r\n1\r\n2400\r\n30\r\nG\r\nx\r\n");
  ASSERT_TRUE(NameDropFile("NODE1.SYS", 9));
  // The DOOR.SYS written above is well formed, so falling back to it would return -1 here instead
  // of error 2.
  EXPECT_EQ(fake::RunUntilExit(ReadDropFile), 2);
  EXPECT_EQ(fake::TheConsole.messages, "Cannot open the drop file NODE1.SYS\nRuntime error 002 at ReadDropFile.\n" +
                                           fake::FailureNote("NODE1.SYS", "No such file or directory"));
  // The program has to end before the caller's line is opened.
  EXPECT_EQ(fake::TheCaller.opens, 0);
  // A path no longer than the system's longest is taken; a longer one is not.
  std::string longest(FilePath::Capacity, 'D'), longer(FilePath::Capacity + 1, 'D');
  EXPECT_TRUE(NameDropFile(longest.data(), static_cast<uint16_t>(longest.size())));
  EXPECT_FALSE(NameDropFile(longer.data(), static_cast<uint16_t>(longer.size())));
}

// The line is told when the last group ends before its port line and the group before it was a
// remote call. With "x" and "1" as the second group the port is known and the call stays remote.
// After a group with port 0 the call was local anyway, so a cut group changes nothing and nothing
// is said.
TEST_F(DropFileTest, OnLinuxALocalCallThatTheFormMadeIsToldInOneLine) {
  const std::string remote = "x\r\n1\r\n2400\r\n30\r\nG\r\nx\r\n", local = "x\r\n0\r\n2400\r\n30\r\nG\r\nx\r\n";
  // The text starts after the file's name, because the last check expects the same words behind
  // door.sys.
  const std::string cut = ": read as a local call, as its last group of six lines is cut short\n";
  struct Case {
    const char* what;
    std::string bytes, message;
  } cases[] = {
      {"an empty seventh line", remote + "\r\n", cut},
      {"an empty seventh line after bare LF line ends", "x\n1\n2400\n30\nG\nx\n\n", cut},
      {"a second group of two lines", remote + "x\r\n1\r\n", ""},  // a remote call: nothing to tell
      {"a second group of one line", remote + remote.substr(0, 3), cut},
      {"two groups, the third cut short", remote + remote + "\r\n", cut},
      // Local calls that the port line asked for.
      {"port 0", local, ""},
      {"port 0 and an empty seventh line", local + "\r\n", ""},
      {"a long DOOR.SYS on COM0:", LongDoorSys("COM0:", 52), ""},
      {"no line at all", "", ""},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::WriteFile("DOOR.SYS", c.bytes);
    ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1) << c.what;
    EXPECT_EQ(fake::TheConsole.messages, c.message.empty() ? "" : "Drop file DOOR.SYS" + c.message) << c.what;
  }
  // Read from door.sys in place of a missing DOOR.SYS, the file is named as it was read.
  fake::Reset();
  // The reset has to take away the DOOR.SYS of the last case first, as the small-letter name is
  // tried only when that file is missing.
  fake::WriteFile("door.sys", remote + "\r\n");
  ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1);
  EXPECT_EQ(fake::TheConsole.messages, "Drop file door.sys" + cut);
}

// With no name given, the report says that the current directory was searched, which the report
// for a named file does not. The exit status is the error number itself.
TEST_F(DropFileTest, AMissingDoorSysEndsWithError2BeforeThePortIsTouched) {
  EXPECT_EQ(fake::RunUntilExit(ReadDropFile), 2);
  EXPECT_EQ(fake::TheConsole.messages,
            "Cannot open the drop file DOOR.SYS in the current directory\nRuntime error 002 at ReadDropFile.\n" +
                fake::FailureNote("DOOR.SYS", "No such file or directory"));
  EXPECT_EQ(fake::TheCaller.opens, 0);
}

}  // namespace
