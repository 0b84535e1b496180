// PHONEDOR.COM in DOSBox on its own: the caller leaves at the menu, a caller who types nothing is let
// go after 30 seconds, and a replace cut short is put back where the search finds it. The launcher checks after every run that IRQ 4's vector and the 8259 mask
// are back as the board had them.
#include <gtest/gtest.h>

#include "tests/support/door_under_test.h"

namespace {

class DosboxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::StartDos()) GTEST_SKIP() << "the DOS program is not run here: build/PHONEDOR.COM or dosbox is missing";
  }
};

TEST_F(DosboxTest, CallerLeavesAtTheMenu) {
  e2e::Door door(e2e::Program::Dos);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(true) + "7\r\n");
  EXPECT_EQ(door.local, door.received);
  EXPECT_EQ(door.errors, "");
}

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

// The machine stopped in the middle of a replace, after the old directory file had moved aside: the
// next start puts it back, and a delete then replaces it with no file left over.
TEST_F(DosboxTest, AReplaceCutShortIsPutBackAtTheNextStart) {
  e2e::Options options;
  const std::string alpha = "ALPHA BOARD         *555-1234    2400 24 HOURS                  PCBOARD\r\n";
  const std::string beta = "BETA BOARD           303-555-9876 9600 EVENINGS                 WILDCAT\r\n";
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
