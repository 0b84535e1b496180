// The replace sequence of the DOS platform on a model disk whose rename refuses an existing target,
// as DOS's does. The machine may stop after any step: whatever is left, the next start recovers a
// whole directory file, the old one or the new one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/dos/replace.h"
#include "platform/platform.h"

namespace {

struct PowerCut {};

std::map<std::string, std::string> Disk;
int StepsLeft = -1;  // changes until the power goes; -1: it never goes

void Step() {
  if (StepsLeft == 0) throw PowerCut{};
  if (StepsLeft > 0) StepsLeft--;
}

uint16_t Rename(const char* from, const char* to) {
  if (!Disk.contains(from)) return platform::ErrFileNotFound;
  if (Disk.contains(to)) return platform::ErrAccessDenied;
  Step();
  Disk[to] = Disk[from];
  Disk.erase(from);
  return 0;
}

uint16_t Remove(const char* path) {
  if (!Disk.contains(path)) return platform::ErrFileNotFound;
  Step();
  Disk.erase(path);
  return 0;
}

bool Exists(const char* path) { return Disk.contains(path); }

constexpr dos::FileCalls Model = {.rename = Rename, .remove = Remove, .exists = Exists};

class ReplaceTest : public testing::Test {
 protected:
  void SetUp() override {
    Disk = {{"C:\\BBS\\PHONE.LST", "old"}, {"C:\\BBS\\TEMP.lst", "new"}};
    StepsLeft = -1;
  }
};

TEST_F(ReplaceTest, TheNewFileTakesTheNameAndNothingElseIsLeft) {
  EXPECT_EQ(dos::Replace(Model, "C:\\BBS\\TEMP.lst", "C:\\BBS\\PHONE.LST"), 0);
  EXPECT_EQ(Disk, (std::map<std::string, std::string>{{"C:\\BBS\\PHONE.LST", "new"}}));
}

TEST_F(ReplaceTest, AFileThatIsNotThereYetIsOnlyRenamed) {
  Disk.erase("C:\\BBS\\PHONE.LST");
  EXPECT_EQ(dos::Replace(Model, "C:\\BBS\\TEMP.lst", "C:\\BBS\\PHONE.LST"), 0);
  EXPECT_EQ(Disk, (std::map<std::string, std::string>{{"C:\\BBS\\PHONE.LST", "new"}}));
}

TEST_F(ReplaceTest, AFailedMoveLeavesTheOldFileInPlace) {
  Disk.erase("C:\\BBS\\TEMP.lst");
  EXPECT_EQ(dos::Replace(Model, "C:\\BBS\\TEMP.lst", "C:\\BBS\\PHONE.LST"), platform::ErrFileNotFound);
  EXPECT_EQ(Disk, (std::map<std::string, std::string>{{"C:\\BBS\\PHONE.LST", "old"}}));
}

TEST_F(ReplaceTest, APowerCutAtAnyStepLeavesAWholeFileThatTheNextStartFinds) {
  for (int steps = 0; steps <= 3; steps++) {
    SetUp();
    StepsLeft = steps;
    bool cut = false;
    try {
      dos::Replace(Model, "C:\\BBS\\TEMP.lst", "C:\\BBS\\PHONE.LST");
    } catch (PowerCut) {
      cut = true;
    }
    StepsLeft = -1;
    EXPECT_EQ(dos::Recover(Model, "C:\\BBS\\PHONE.LST"), 0) << steps;
    ASSERT_TRUE(Disk.contains("C:\\BBS\\PHONE.LST")) << steps;
    std::string kept = Disk["C:\\BBS\\PHONE.LST"];
    EXPECT_TRUE(kept == "old" || kept == "new") << steps;
    EXPECT_FALSE(Disk.contains("C:\\BBS\\PHONE.$$$")) << steps;
    if (!cut) {
      EXPECT_EQ(kept, "new");
    }
    // And the next delete replaces it as usual.
    Disk["C:\\BBS\\TEMP.lst"] = "newer";
    EXPECT_EQ(dos::Replace(Model, "C:\\BBS\\TEMP.lst", "C:\\BBS\\PHONE.LST"), 0) << steps;
    EXPECT_EQ(Disk, (std::map<std::string, std::string>{{"C:\\BBS\\PHONE.LST", "newer"}})) << steps;
  }
}

TEST(BackupNameTest, TheExtensionBecomesDollars) {
  struct Case {
    const char* path;
    const char* backup;
  } cases[] = {
      {"PHONE.LST", "PHONE.$$$"},
      {"C:\\BBS\\PHONE.LST", "C:\\BBS\\PHONE.$$$"},
      {"D:PHONE.LST", "D:PHONE.$$$"},
      {"C:\\BBS.D\\PHONE", "C:\\BBS.D\\PHONE.$$$"},
  };
  for (const Case& c : cases) {
    char backup[dos::BackupNameSize];
    dos::BackupName(c.path, backup);
    EXPECT_STREQ(backup, c.backup);
  }
}

}  // namespace
