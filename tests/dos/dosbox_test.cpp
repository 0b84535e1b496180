// PHONEDOR.COM in DOSBox on its own (the menu's ways out are the spine test's, on both programs): a
// caller who types nothing is let go after 30 seconds, a caller who hangs up in the middle of a page,
// a slow line on a fast machine, a replace cut short is put back where the search finds it, the
// machine as a board's own serial driver leaves it, and too little memory. The launcher checks after
// every run that IRQ 4's vector, the 8259 mask and the UART's FIFOs are back as the board had them.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace {

class DosboxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::StartDos()) GTEST_SKIP() << "the DOS program is not run here: build/PHONEDOR.COM or dosbox is missing";
  }
};

TEST_F(DosboxTest, SilentCallerIsLetGoAfterThirtySeconds) {
  e2e::Door door(e2e::Program::Dos);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(door.Finish(5000), 0);
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(waited.count(), 29500);
  EXPECT_LE(waited.count(), 33000);
  EXPECT_EQ(door.received, e2e::StartScreen(true));
}

// Once the caller is gone the modem takes what it is sent as commands. A caller without ANSI hangs up
// during the first page of a listing whose later rows hold an entry that a modem would dial: it is
// never dialled, and the door ends at the page's prompt.
TEST_F(DosboxTest, AfterAHangUpNothingReachesTheModem) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::string directory;
  for (int i = 0; i < 12; i++) {
    std::string name = i == 8 ? "ATDT127.0.0.1:" + std::to_string(ntohs(address.sin_port)) : "BOARD " + std::to_string(i);
    char line[80];
    std::snprintf(line, sizeof line, "%-20s%-12s%-5s%-25s%-8s\r\n", name.c_str(), "212-555-1234", "2400", "24 HOURS", "TANDNET");
    directory += line;
  }
  e2e::Options options;
  options.doorSys = "COM1:\r\n1\r\n9600\r\n30\r\nN\r\nNODE 1\r\n";
  options.files["PHONE.LST"] = directory;
  e2e::Door door(e2e::Program::Dos, options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("3\r");
  ASSERT_TRUE(door.WaitFor("BOARD 0"));
  door.HangUp();
  EXPECT_EQ(door.Finish(), 0);
  pollfd call = {listener, POLLIN, 0};
  EXPECT_EQ(poll(&call, 1, 2000), 0) << "the modem dialled a stored entry";
  EXPECT_EQ(door.local.find("ATDT"), std::string::npos);
  EXPECT_EQ(door.errors, "");
  close(listener);
}

// At 300 baud a character takes 33 ms, longer than a fast machine's 32767 status reads: every byte of
// the menu still arrives.
TEST_F(DosboxTest, AFastMachineSendsAWholeMenuAt300Baud) {
  e2e::Options options;
  options.doorSys = "COM1:\r\n1\r\n300\r\n30\r\nG\r\nNODE 1\r\n";
  options.fixedCycles = 140000;
  e2e::Door door(e2e::Program::Dos, options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): ", 8000));
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(true) + "7\r\n");
  EXPECT_EQ(door.errors, "");
}

// The machine stopped in the middle of a replace, after the old directory file had moved aside: the
// next start puts it back, and a delete then replaces it with no file left over.
TEST_F(DosboxTest, AReplaceCutShortIsPutBackAtTheNextStart) {
  e2e::Options options;
  const std::string alpha = "ALPHA BOARD         *555-1234    2400 24 HOURS                  COBALTIX\r\n";
  const std::string beta = "BETA BOARD           303-555-9876 9600 EVENINGS                 DUNEMARK\r\n";
  options.files = {{"PHONE.$$$", alpha + beta}, {"TEMP.LST", alpha}};
  e2e::Door door(e2e::Program::Dos, options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("2\r");
  ASSERT_TRUE(door.WaitFor("What is the name? "));
  door.Type("alpha board\r");
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.File("PHONE.LST"), beta);
  EXPECT_FALSE(door.Exists("PHONE.$$$"));
  EXPECT_FALSE(door.Exists("TEMP.LST"));
}

// The board's driver left IRQ 4 unmasked, on its own routine: it stays so after every way out.
TEST_F(DosboxTest, AnIrqTheBoardLeftUnmaskedStaysUnmaskedOnEveryWayOut) {
  struct WayOut {
    const char* what;
    std::string keys;  // after the menu; none: the caller hangs up
    int status;
  } ways[] = {
      {"the caller leaves", "7\r", 0},
      {"the carrier is lost", "", 0},
      {"a run-time error", "1\r", 5},  // PHONE.LST is a directory, which DOS refuses to open
  };
  for (const WayOut& way : ways) {
    e2e::Options options;
    options.irqUnmasked = true;
    if (way.status) options.files["PHONE.LST/KEEP"] = "";
    e2e::Door door(e2e::Program::Dos, options);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << way.what;
    if (way.keys.empty()) door.HangUp();
    else door.Type(way.keys);
    EXPECT_EQ(door.Finish(), way.status) << way.what;
  }
}

// The board's driver left the UART's FIFOs on: the caller gets a whole call, and they are on again
// afterwards.
TEST_F(DosboxTest, AUartWithItsFifosOnGetsAWholeCall) {
  e2e::Options options;
  options.fifosOn = true;
  options.files["PHONE.LST"] = expect::Lines({expect::Stored(expect::Central), expect::Stored(expect::Owl)});
  e2e::Door door(e2e::Program::Dos, options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("3\rm\r7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(true) + "3\r\n" + expect::Screen{true}.Listing({expect::Central, expect::Owl}) +
                               e2e::MenuScreen(true) + "7\r\n");
}

// The refusal is the door's only word, on standard error, which a board does not send away.
TEST_F(DosboxTest, TooLittleMemoryIsSaidOnStandardError) {
  e2e::Options options;
  options.callerOnSocket = false;
  options.littleMemory = true;
  e2e::Door door(e2e::Program::Dos, options);
  EXPECT_EQ(door.Finish(), 8);
  EXPECT_EQ(door.errors, door.Message("Not enough memory for PHONEDOR."));
  EXPECT_EQ(door.local, "");
}

// A node's own PHONE.$$$, left by a replace cut short when its directory file lay there, is no reason
// to stop using the shared one along PATH: a listing shows the shared file, and the backup stays.
TEST_F(DosboxTest, ABackupInTheNodeDirectoryDoesNotShadowTheSharedFile) {
  e2e::Options options;
  options.files = {{"PHONE.$$$", "ALPHA BOARD         *555-1234\r\n"},
                   {"shared/PHONE.LST", "BETA BOARD           303-555-9876\r\n"}};
  options.pathFolders = {"shared"};
  e2e::Door door(e2e::Program::Dos, options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("3\r");
  ASSERT_TRUE(door.WaitFor("(M)enu or (E)xit? "));
  door.Type("e\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_NE(door.received.find("BETA BOARD"), std::string::npos);
  EXPECT_EQ(door.received.find("ALPHA BOARD"), std::string::npos);
  EXPECT_TRUE(door.Exists("PHONE.$$$"));
  EXPECT_FALSE(door.Exists("PHONE.LST"));
  EXPECT_EQ(door.errors, "");
}

}  // namespace
