// PHONEDOR.COM in DOSBox on its own (the menu's ways out are the spine test's, on both programs): a
// caller who types nothing is let go after 30 seconds, and a replace cut short is put back. The
// launcher checks after every run that IRQ 4's vector and the 8259 mask are back as the board had them.
#include <gtest/gtest.h>

#include "tests/support/door_under_test.h"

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

}  // namespace
