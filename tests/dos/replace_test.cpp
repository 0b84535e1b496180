// The replace sequence of the DOS platform on a model disk whose rename refuses an existing target,
// as DOS's does. The machine may stop after any step: whatever is left, the next start recovers a
// whole directory file, the old one or the new one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/backup_name.h"
#include "platform/dos/replace.h"
#include "platform/platform.h"

namespace {

struct PowerCut {};

std::map<std::string, std::string> Disk;
int StepsLeft = -1;  // changes until the power goes; -1: it never goes
uint16_t Refusal = 0;  // what every rename fails with, when not 0
std::vector<std::string> Told;  // the paths the sysop heard were put back

void Step() {
  if (StepsLeft == 0) throw PowerCut{};
  if (StepsLeft > 0) StepsLeft--;
}

uint16_t Rename(const char* from, const char* to) {
  if (Refusal) return Refusal;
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

constexpr dos::FileCalls Model = {.rename = Rename,
                                  .remove = Remove,
                                  .exists = Exists,
                                  .restored = [](const char* path) { Told.push_back(path); },
                                  .sharing = [] { return false; }};

class ReplaceTest : public testing::Test {
 protected:
  void SetUp() override {
    Disk = {{"C:\\BBS\\PHONE.LST", "old"}, {"C:\\BBS\\TEMP.lst", "new"}};
    StepsLeft = -1;
    Refusal = 0;
    Told.clear();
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
    bool alone = Disk.contains("C:\\BBS\\PHONE.$$$") && !Disk.contains("C:\\BBS\\PHONE.LST");
    Told.clear();
    EXPECT_EQ(dos::Recover(Model, "C:\\BBS\\PHONE.LST"), 0) << steps;
    EXPECT_EQ(Told.size(), alone ? 1u : 0u) << steps;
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

// Another node's replace cut short left the old file under its backup name alone: it takes the name
// again before the replace, and the sysop hears of it as at the start.
TEST_F(ReplaceTest, ABackupLeftAloneIsPutBackAndTheSysopTold) {
  Disk = {{"C:\\BBS\\PHONE.$$$", "old"}, {"C:\\BBS\\TEMP.lst", "new"}};
  EXPECT_EQ(dos::Replace(Model, "C:\\BBS\\TEMP.lst", "C:\\BBS\\PHONE.LST"), 0);
  EXPECT_EQ(Disk, (std::map<std::string, std::string>{{"C:\\BBS\\PHONE.LST", "new"}}));
  EXPECT_EQ(Told, std::vector<std::string>{"C:\\BBS\\PHONE.LST"});
}

// A recovery that fails tells of no file put back.
TEST_F(ReplaceTest, ARecoveryThatFailsSaysNothingWasPutBack) {
  Disk = {{"C:\\BBS\\PHONE.$$$", "old"}};
  Refusal = platform::ErrAccessDenied;
  EXPECT_EQ(dos::Recover(Model, "C:\\BBS\\PHONE.LST"), platform::ErrAccessDenied);
  EXPECT_TRUE(Told.empty());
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
    EXPECT_TRUE(dos::BackupName(c.path, backup, sizeof backup));
    EXPECT_STREQ(backup, c.backup);
  }
  // One byte short of the room it needs.
  char backup[15];
  EXPECT_FALSE(dos::BackupName("C:\\BBS\\PHONE", backup, sizeof backup));
  EXPECT_STREQ(backup, "");
}

}  // namespace
