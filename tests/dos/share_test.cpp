// The DOS replace under SHARE, which DOSBox does not have, on a model of it: int 21h's rename (56h)
// and delete (41h) refuse a file that a program has open, as another node's listing holds
// PHONE.LST. Which error SHARE gives then is not settled by the DOS references; the model takes
// either of two, and the door must treat them alike: access denied (05h), or a sharing violation
// raised through int 24h, which the door's handler answers with "fail" (the call's result is then
// what dos::CallResult makes of it). Not modelled: SHARE's rules for openings, and real timing.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/dos/critical_error.h"
#include "platform/dos/replace.h"
#include "platform/platform.h"

namespace {

const std::string Directory = "C:\\BBS\\PHONE.LST", Work = "C:\\BBS\\TEMP.lst";

std::map<std::string, std::string> Disk;
std::set<std::string> OpenFiles;
uint16_t Refusal = 0;
bool Sharing = true;  // SHARE is loaded
uint64_t NowMs = 0, ClosedAtMs = 0;  // when the other node's listing closes PHONE.LST

uint16_t Rename(const char* from, const char* to) {
  if (!Disk.contains(from)) return platform::ErrFileNotFound;
  if (OpenFiles.contains(from)) return Refusal;
  if (Disk.contains(to)) return platform::ErrAccessDenied;
  Disk[to] = Disk[from];
  Disk.erase(from);
  return 0;
}

uint16_t Remove(const char* path) {
  if (!Disk.contains(path)) return platform::ErrFileNotFound;
  if (OpenFiles.contains(path)) return Refusal;
  Disk.erase(path);
  return 0;
}

bool Exists(const char* path) { return Disk.contains(path); }

constexpr dos::FileCalls Shared = {
    .rename = Rename, .remove = Remove, .exists = Exists, .restored = [](const char*) {}, .sharing = [] { return Sharing; }};

// The two refusals: what the call reports for each.
const uint16_t Refusals[] = {platform::ErrAccessDenied,
                             dos::CallResult(true, dos::ErrFailOnCriticalError, true, 0x0D)};

class ShareTest : public testing::TestWithParam<uint16_t> {
 protected:
  void SetUp() override {
    Disk = {{Directory, "old"}, {Work, "new"}};
    OpenFiles = {Directory};
    Refusal = GetParam();
    Sharing = true;
    NowMs = 0;
  }
};

TEST_P(ShareTest, AListingThatEndsInTimeOnlyDelaysTheReplace) {
  ClosedAtMs = 1200;
  EXPECT_EQ(dos::ReplaceWhenClosed(Shared, Work.c_str(), Directory.c_str()), 0);
  EXPECT_EQ(Disk, (std::map<std::string, std::string>{{Directory, "new"}}));
  EXPECT_GE(NowMs, 1200u);
  EXPECT_LT(NowMs, 1400u);
}

// The door then ends with the lock violation, and its way out removes the work file.
TEST_P(ShareTest, AListingHeldBeyondTheLockWaitIsALockViolationWithNothingChanged) {
  ClosedAtMs = UINT64_MAX;
  EXPECT_EQ(dos::ReplaceWhenClosed(Shared, Work.c_str(), Directory.c_str()), platform::ErrLockViolation);
  EXPECT_EQ(Disk, (std::map<std::string, std::string>{{Directory, "old"}, {Work, "new"}}));
  EXPECT_GE(NowMs, platform::FileLockWaitSeconds * 1000u);
  EXPECT_LT(NowMs, platform::FileLockWaitSeconds * 1000u + 200);
}

// Without SHARE nothing refuses a file for being open: a 5 is the file's own refusal (a folder the
// door may not write, say), reported at once. With SHARE loaded such a 5 cannot be told from a hold
// and is waited out as one.
TEST_P(ShareTest, WithoutShareAnAccessDeniedIsReportedAtOnce) {
  if (GetParam() != platform::ErrAccessDenied) GTEST_SKIP() << "a sharing violation comes only from SHARE";
  Sharing = false;
  ClosedAtMs = UINT64_MAX;
  EXPECT_EQ(dos::ReplaceWhenClosed(Shared, Work.c_str(), Directory.c_str()), platform::ErrAccessDenied);
  EXPECT_EQ(Disk, (std::map<std::string, std::string>{{Directory, "old"}, {Work, "new"}}));
  EXPECT_EQ(NowMs, 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ShareTest, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                           return info.param == platform::ErrAccessDenied ? "AccessDenied" : "SharingViolation";
                         });

}  // namespace

// The virtual clock of the retries; the other node's listing ends when its time comes.
void platform::Delay(uint16_t ms) {
  NowMs += ms;
  if (NowMs >= ClosedAtMs) OpenFiles.erase(Directory);
}
