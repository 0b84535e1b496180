// The caller link over the scripted line: drop file, number rule, port choice, ring, handshake.
#include "door/caller_link.h"

#include <gtest/gtest.h>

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

TEST_F(CallerLinkTest, DropFileGroupsSetTheSettings) {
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

TEST_F(CallerLinkTest, AMissingDropFileEndsWithError2BeforeThePortIsTouched) {
  EXPECT_EQ(fake::RunUntilExit(ReadDropFile), 2);
  EXPECT_EQ(fake::TheConsole.messages, "Runtime error 002 at ReadDropFile.\n");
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
