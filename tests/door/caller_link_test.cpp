// The caller link over the scripted line: port choice, the ring's ends, handshake, the way out.
#include "door/caller_link.h"

#include <gtest/gtest.h>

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
};

TEST(BaudTableTest, UnknownRatesTakeTheLastRow) {
  struct Case {
    int16_t rate;
    uint8_t bits;
  } cases[] = {{300, 0x40}, {1200, 0x80}, {2400, 0xA0}, {9600, 0xE0}, {4800, 0xE0},
               {static_cast<int16_t>(19200), 0xE0}, {-27136, 0xE0}, {11520, 0xE0}, {0, 0xE0}, {-1, 0xE0}};
  for (const Case& c : cases) EXPECT_EQ(BaudTable(c.rate), c.bits) << c.rate;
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
    bool local, cts, ready, carrier;
    std::string sent, echoed, messages;
  } cases[] = {
      {"remote", false, true, true, true, "x", "x", ""},
      {"local: only echoed", true, true, true, true, "", "x", ""},
      {"CTS low", false, false, true, true, "", "", "< TIMEOUT >\n"},
      {"transmitter never ready", false, true, false, true, "", "", "< TIMEOUT >\n"},
      {"local with CTS low", true, false, true, true, "", "", "< TIMEOUT >\n"},
      // The modem would take the byte as a command.
      {"carrier gone", false, true, true, false, "", "", ""},
      {"carrier gone, CTS low", false, false, true, false, "", "", ""},
      {"local: no carrier is needed", true, true, true, false, "", "x", ""},
  };
  for (const Case& c : cases) {
    fake::Reset();
    Settings.LocalFlag = c.local;
    fake::TheCaller.ctsHigh = c.cts;
    fake::TheCaller.transmitterReady = c.ready;
    fake::TheCaller.carrierUntilMs = c.carrier ? UINT64_MAX : 0;
    ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
    TransmitByte('x');
    EXPECT_EQ(fake::TheCaller.sent, c.sent) << c.what;
    EXPECT_EQ(fake::TheConsole.echo, c.echoed) << c.what;
    EXPECT_EQ(fake::TheConsole.messages, c.messages) << c.what;
    ClosePort();
  }
}

// A line that takes nothing: each byte is dropped with the timeout line once its wait is over, and
// 30 seconds after the line last took a byte the call ends as the idle limit ends it, the line given
// back. A byte taken in between starts the 30 seconds again; a local call never ends so.
TEST_F(CallerLinkTest, ALineThatTakesNothingForThirtySecondsEndsTheCall) {
  struct Case {
    const char* what;
    bool local;
    uint64_t takesOneAtMs;  // UINT64_MAX: never
    int status;             // -1: still going at 100 s
    uint64_t endsAtMs;
  } cases[] = {
      {"nothing taken", false, UINT64_MAX, 0, 30000},
      {"one byte taken at 20 s", false, 20000, 0, 50000},
      {"local", true, UINT64_MAX, -1, 100000},
  };
  for (const Case& c : cases) {
    fake::Reset();
    Settings.LocalFlag = c.local;
    fake::TheCaller.ctsHigh = false;
    ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
    int status = fake::RunUntilExit([&c] {
      while (fake::NowMs < 100000) {
        fake::TheCaller.ctsHigh = fake::NowMs == c.takesOneAtMs;
        TransmitByte('x');
        fake::NowMs += 100 - fake::NowMs % 100;
      }
    });
    EXPECT_EQ(status, c.status) << c.what;
    // The idle limit is 30 seconds by the 18.2 ticks a second of the clock: a tick more at most.
    EXPECT_GE(fake::NowMs, c.endsAtMs) << c.what;
    EXPECT_LE(fake::NowMs, c.endsAtMs + 100) << c.what;
    EXPECT_EQ(fake::TheCaller.closes, c.status == 0 ? 1 : 0) << c.what;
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
