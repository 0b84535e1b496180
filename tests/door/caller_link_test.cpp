// The caller link over the scripted line: drop file, number rule, port choice, ring, handshake.
#include "door/caller_link.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "base/runtime_error.h"
#include "tests/support/fake_platform.h"

namespace {

class CallerLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    Port.PortOpen = false;
  }
  void TearDown() override { Port.PortOpen = false; }

  // Reads a drop file; the exit status when reading it ended the program, else -1.
  int ReadDropFileOf(const std::string& bytes) {
    fake::WriteFile("DOOR.SYS", bytes);
    return fake::RunUntilExit(ReadDropFile);
  }
};

BoundedText<5> Text(const char* s) { return BoundedText<5>(s, static_cast<uint16_t>(strlen(s))); }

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
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(Text(c.text)), c.value) << '"' << c.text << '"';
}

TEST(BaudTableTest, UnknownRatesTakeTheLastRow) {
  struct Case {
    int16_t rate;
    uint8_t bits;
  } cases[] = {{300, 0x40}, {1200, 0x80}, {2400, 0xA0}, {9600, 0xE0}, {4800, 0xE0},
               {static_cast<int16_t>(19200), 0xE0}, {-27136, 0xE0}, {11520, 0xE0}, {0, 0xE0}, {-1, 0xE0}};
  for (const Case& c : cases) EXPECT_EQ(BaudTable(c.rate), c.bits) << c.rate;
}

// A long DOOR.SYS of count lines: line 1, the speed, the minutes (line 19) and the graphics (line 20)
// as given, every other line "x".
std::string LongDoorSys(const std::string& first, int count, const std::string& minutes = "45",
                        const std::string& graphics = "GR") {
  std::string bytes;
  for (int n = 1; n <= count; n++) {
    std::string line = n == 1 ? first : n == 2 ? "38400" : n == 19 ? minutes : n == 20 ? graphics : "x";
    bytes += line + "\r\n";
  }
  return bytes;
}

TEST_F(CallerLinkTest, DoorSysSetsTheSettings) {
  struct Case {
    const char* what;
    std::string bytes;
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
      {"bare line feeds make one line", "x\n1\n2400\n30\nG\nx\n", 0, 0, 0, false},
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
      {"line 1 without the colon", LongDoorSys("COM1", 52), 0, 0, 0, false},
      {"line 1 with no digits", LongDoorSys("COM:", 52), 0, 0, 0, false},
      {"line 1 in small letters", LongDoorSys("com1:", 52), 0, 0, 0, false},
      {"line 1 with a blank", LongDoorSys("COM1: ", 52), 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    Settings = CallSettings{9, 9, 9, true, false};
    ASSERT_EQ(ReadDropFileOf(c.bytes), -1) << c.what;
    EXPECT_EQ(Settings.PortNumber, c.port) << c.what;
    EXPECT_EQ(Settings.BaudRate, c.baud) << c.what;
    EXPECT_EQ(Settings.MinutesLeft, c.minutes) << c.what;
    EXPECT_EQ(Settings.AnsiFlag, c.ansi) << c.what;
    EXPECT_EQ(Settings.LocalFlag, c.port == 0) << c.what;
  }
}

// A DOOR32.SYS: comm type, handle, speed, then lines 4 to 8, the minutes and the emulation, node.
std::string Door32(const std::string& type, const std::string& handle, const std::string& emulation = "1") {
  return type + "\r\n" + handle + "\r\n38400\r\nBoard\r\n7\r\nJo Caller\r\nJo\r\n100\r\n45\r\n" + emulation + "\r\n1\r\n";
}

TEST_F(CallerLinkTest, ANamedDoor32SysSetsTheLineFromItsCommType) {
  struct Case {
    const char* what;
    std::string name, bytes;
    int16_t port;
    bool ansi;
  } cases[] = {
      {"comm type 0 is local", "DOOR32.SYS", Door32("0", "0"), 0, true},
      {"comm type 1 is the first port", "door32.sys", Door32("1", "4", "0"), 1, false},
      {"comm type 2 hands over the handle", "Door32.Sys", Door32("2", "7"), 1, true},
      {"an emulation above 1 is ANSI", "DOOR32.SYS", Door32("2", "7", "4"), 1, true},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::WriteFile(c.name, c.bytes);
    ASSERT_TRUE(NameDropFile(c.name.data(), static_cast<uint16_t>(c.name.size()))) << c.what;
    ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1) << c.what;
    EXPECT_EQ(Settings.PortNumber, c.port) << c.what;
    EXPECT_EQ(Settings.LocalFlag, c.port == 0) << c.what;
    EXPECT_EQ(Settings.BaudRate, -27136) << c.what;
    EXPECT_EQ(Settings.MinutesLeft, 45) << c.what;
    EXPECT_EQ(Settings.AnsiFlag, c.ansi) << c.what;
    EXPECT_EQ(fake::TheDoor32Line.commType, c.bytes[0] - '0') << c.what;
  }
  EXPECT_EQ(fake::TheDoor32Line.handle, 7u);
}

TEST_F(CallerLinkTest, AMalformedDoor32SysEndsWithOneLineAndStatus1) {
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
      {"a handle that is no number", Door32("2", "x7"), 0, "line 2, the handle, is not a number"},
      {"a handle that is not open", Door32("2", "7"), platform::ErrInvalidHandle,
       "line 2, the handle, is not an open connection"},
      {"a system without DOOR32.SYS", Door32("0", "0"), platform::ErrInvalidFunction,
       "this program reads no DOOR32.SYS here; name the board's DOOR.SYS instead"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::TheDoor32Line.result = c.platformAnswer;
    fake::WriteFile("DOOR32.SYS", c.bytes);
    ASSERT_TRUE(NameDropFile("DOOR32.SYS", 10));
    EXPECT_EQ(fake::RunUntilExit(ReadDropFile), 1) << c.what;
    EXPECT_EQ(fake::TheConsole.messages, std::string("Drop file DOOR32.SYS: ") + c.message + "\n") << c.what;
  }
}

TEST_F(CallerLinkTest, OnlyAnExistingFileIsTakenAsTheDropFile) {
  mkdir("DOOR32.SYS", 0755);
  EXPECT_FALSE(NameDropFile("DOOR32.SYS", 10));
  EXPECT_FALSE(NameDropFile("NODE1.SYS", 9));
  // A DOOR32.SYS that the command line does not name is not read: DOOR.SYS is.
  fake::WriteFile("DOOR.SYS", "x\r\n1\r\n2400\r\n30\r\nG\r\nx\r\n");
  ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1);
  EXPECT_EQ(Settings.BaudRate, 2400);
  // A name that only ends in DOOR32.SYS is a DOOR.SYS.
  fake::WriteFile("MYDOOR32.SYS", "x\r\n1\r\n1200\r\n30\r\nG\r\nx\r\n");
  ASSERT_TRUE(NameDropFile("MYDOOR32.SYS", 12));
  ASSERT_EQ(fake::RunUntilExit(ReadDropFile), -1);
  EXPECT_EQ(Settings.BaudRate, 1200);
  EXPECT_EQ(fake::TheDoor32Line.commType, -1);
}

TEST_F(CallerLinkTest, AMissingDropFileEndsWithError2BeforeThePortIsTouched) {
  EXPECT_EQ(fake::RunUntilExit(ReadDropFile), 2);
  EXPECT_EQ(fake::TheConsole.messages,
            "Cannot open the drop file DOOR.SYS in the current directory\nRuntime error 002 at ReadDropFile.\n");
  EXPECT_EQ(fake::TheCaller.opens, 0);
}

TEST_F(CallerLinkTest, OpenPortChoosesTheSecondPortOnlyWhenAskedAndPresent) {
  struct Case {
    int16_t portNumber;
    bool secondPresent;
    int index;
  } cases[] = {{2, true, 2}, {2, false, 1}, {1, true, 1}, {0, true, 1}, {3, true, 1}, {4, true, 1}, {-2, true, 1}};
  for (const Case& c : cases) {
    fake::Reset();
    fake::TheCaller.present[2] = c.secondPresent;
    ASSERT_TRUE(OpenPort(c.portNumber, 2400, 'N', 8, 1));
    EXPECT_EQ(fake::TheCaller.openedIndex, c.index) << c.portNumber;
    EXPECT_EQ(fake::TheCaller.parameters, 0xA3);
    ClosePort();
  }
}

TEST_F(CallerLinkTest, NoPortMeansNothingIsOpened) {
  fake::TheCaller.present[1] = false;
  EXPECT_FALSE(OpenPort(1, 9600, 'N', 8, 1));
  EXPECT_EQ(fake::TheCaller.opens, 0);
  EXPECT_FALSE(Port.PortOpen);
  // Nothing to give back on the way out.
  EXPECT_EQ(fake::RunUntilExit(DoorExit), 0);
  EXPECT_EQ(fake::TheCaller.closes, 0);
}

TEST_F(CallerLinkTest, OpeningAgainClosesFirstAndClosingTwiceIsHarmless) {
  ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
  ASSERT_TRUE(OpenPort(1, 300, 'N', 8, 1));
  EXPECT_EQ(fake::TheCaller.closes, 1);
  EXPECT_EQ(fake::TheCaller.parameters, 0x43);
  ClosePort();
  ClosePort();
  EXPECT_EQ(fake::TheCaller.closes, 2);
}

TEST_F(CallerLinkTest, EveryWayOutGivesTheLineBack) {
  ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
  EXPECT_EQ(fake::RunUntilExit(DoorExit), 0);
  EXPECT_EQ(fake::TheCaller.closes, 1);
  ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
  // A run-time error gives the line back before its report.
  EXPECT_EQ(fake::RunUntilExit([] { CheckIo(5, "a test"); }), 5);
  EXPECT_EQ(fake::TheCaller.closes, 2);
  EXPECT_EQ(fake::TheConsole.messages, "Runtime error 005 at a test.\n");
}

TEST_F(CallerLinkTest, TheRingHolds2047BytesAndDropsTheNewest) {
  ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
  for (int i = 0; i < 2048; i++) PortReceiveHandler(static_cast<uint8_t>(i % 251));
  uint8_t byte = 0;
  ASSERT_TRUE(ReceiveByte(byte));
  EXPECT_EQ(byte, 0);
  PortReceiveHandler(200);  // one more fits now
  PortReceiveHandler(201);  // and this one is dropped
  std::string order;
  for (int i = 1; i < 2047; i++) {
    ASSERT_TRUE(ReceiveByte(byte));
    ASSERT_EQ(byte, i % 251) << i;
  }
  ASSERT_TRUE(ReceiveByte(byte));
  EXPECT_EQ(byte, 200);
  byte = 77;
  EXPECT_FALSE(ReceiveByte(byte));
  EXPECT_EQ(byte, 77);
  // The bytes come out in order across the wrap from slot 2047 to slot 0.
  for (int i = 0; i < 3000; i++) {
    PortReceiveHandler(static_cast<uint8_t>(i));
    ASSERT_TRUE(ReceiveByte(byte));
    ASSERT_EQ(byte, static_cast<uint8_t>(i));
  }
}

TEST_F(CallerLinkTest, OpeningEmptiesTheRing) {
  ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
  PortReceiveHandler('x');
  ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
  uint8_t byte;
  EXPECT_FALSE(ReceiveByte(byte));
}

TEST_F(CallerLinkTest, TransmitByteSendsAndEchoesOrTimesOut) {
  struct Case {
    const char* what;
    bool local, cts, ready;
    std::string sent, echoed, messages;
  } cases[] = {
      {"remote", false, true, true, "x", "x", ""},
      {"local: only echoed", true, true, true, "", "x", ""},
      {"CTS low", false, false, true, "", "", "< TIMEOUT >\n"},
      {"transmitter never ready", false, true, false, "", "", "< TIMEOUT >\n"},
      {"local with CTS low", true, false, true, "", "", "< TIMEOUT >\n"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    Settings.LocalFlag = c.local;
    fake::TheCaller.ctsHigh = c.cts;
    fake::TheCaller.transmitterReady = c.ready;
    ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
    TransmitByte('x');
    EXPECT_EQ(fake::TheCaller.sent, c.sent) << c.what;
    EXPECT_EQ(fake::TheConsole.echo, c.echoed) << c.what;
    EXPECT_EQ(fake::TheConsole.messages, c.messages) << c.what;
    ClosePort();
  }
}

// A run goes out as its bytes would one by one, the line taking what it can at once.
TEST_F(CallerLinkTest, TransmitBytesSendsRunsAsTheLineTakesThem) {
  struct Case {
    const char* what;
    bool local, cts;
    uint16_t takesAtOnce;
    std::string sent, echoed;
    int runs;
    int timeouts;
  } cases[] = {
      {"a byte at a time", false, true, 0, "hello", "hello", 0, 0},
      {"two at a time", false, true, 2, "hello", "hello", 3, 0},
      {"all at once", false, true, 100, "hello", "hello", 1, 0},
      {"local: the line never takes a run", true, true, 100, "", "hello", 0, 0},
      {"CTS low: every byte times out", false, false, 0, "", "", 0, 5},
  };
  for (const Case& c : cases) {
    fake::Reset();
    Settings.LocalFlag = c.local;
    fake::TheCaller.ctsHigh = c.cts;
    fake::TheCaller.takesAtOnce = c.takesAtOnce;
    ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
    TransmitBytes(reinterpret_cast<const uint8_t*>("hello"), 5);
    EXPECT_EQ(fake::TheCaller.sent, c.sent) << c.what;
    EXPECT_EQ(fake::TheConsole.echo, c.echoed) << c.what;
    EXPECT_EQ(fake::TheCaller.runsTaken, c.runs) << c.what;
    std::string timeouts;
    for (int i = 0; i < c.timeouts; i++) timeouts += "< TIMEOUT >\n";
    EXPECT_EQ(fake::TheConsole.messages, timeouts) << c.what;
    ClosePort();
  }
}

TEST_F(CallerLinkTest, CarrierIsDcdOrALocalCall) {
  ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
  fake::TheCaller.carrierUntilMs = 0;
  Settings.LocalFlag = false;
  EXPECT_FALSE(CarrierPresent());
  Settings.LocalFlag = true;
  EXPECT_TRUE(CarrierPresent());
  fake::TheCaller.carrierUntilMs = UINT64_MAX;
  Settings.LocalFlag = false;
  EXPECT_TRUE(CarrierPresent());
}

}  // namespace
