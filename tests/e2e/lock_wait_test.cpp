// Another node holding the directory's lock file PHONE.LCK: an add or a delete waits for it, up to
// the platform's limit, then ends with the run-time report of a lock violation and the file unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/support/nodes_support.h"
#include "tests/support/expected_screens.h"

namespace {

using Clock = std::chrono::steady_clock;
using expect::Lines;

const std::string Alpha = nodes::Stored("ALPHA"), Bravo = nodes::Stored("BRAVO");
constexpr auto Limit = std::chrono::seconds(platform::FileLockWaitSeconds);

struct Case {
  const char* what;
  std::string keys, ready, lastKeys;  // the operation, what shows it typed, the keys that start its change
  bool heldBeyondTheLimit;
  std::string after;
  std::vector<std::string> names = {"PHONE.LST"};  // the folder's files after it, PHONE.LCK aside
};

void ChangeWhileLocked(const Case& c) {
  const std::string before = Lines({Alpha, Bravo});
  nodes::SharedFolder folder(before);
  std::optional<nodes::HeldLock> lock(folder.LockPath());
  ASSERT_TRUE(lock->Held()) << c.what;
  e2e::Door door(folder.Node());
  ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt)) << c.what;
  door.Type(c.keys);
  ASSERT_TRUE(door.WaitFor(c.ready, 10000)) << c.what;
  Clock::time_point start = Clock::now();
  door.Type(c.lastKeys);
  // Still waiting a second later, and nothing changed yet.
  EXPECT_FALSE(nodes::WaitForMenu(door, 2, 1000)) << c.what;
  EXPECT_EQ(folder.PhoneList(), before) << c.what;
  if (c.heldBeyondTheLimit) {
    EXPECT_EQ(door.Finish(), platform::ErrLockViolation) << c.what;
    EXPECT_GE(Clock::now() - start, Limit) << c.what;
    EXPECT_LT(Clock::now() - start, Limit + std::chrono::seconds(2)) << c.what;
    EXPECT_EQ(door.errors, "Runtime error 033 at locking PHONE.LST.\n" +
                               door.FailureNote(folder.LockPath(), "locked by another program for the whole wait"))
        << c.what;
  } else {
    lock.reset();
    EXPECT_TRUE(nodes::WaitForMenu(door, 2)) << c.what;
    door.Type("7\r");
    EXPECT_EQ(door.Finish(), 0) << c.what;
    EXPECT_EQ(door.errors, "") << c.what;
  }
  EXPECT_EQ(folder.PhoneList(), c.after) << c.what;
  EXPECT_EQ(folder.Names(), c.names) << c.what;
}

TEST(LockWaitTest, AnAddOrADeleteWaitsForTheLockUpToTheLimit) {
  const std::string add = nodes::AddKeys("CHARLIE"), asked = "Is this correct (Y/N)? ";
  const std::string named = "What is the name? BRAVO", before = Lines({Alpha, Bravo});
  const Case cases[] = {
      {"an add, the lock held beyond the limit", add, asked, nodes::Confirm, true, before},
      {"a delete, the lock held beyond the limit", "2\rBRAVO", named, "\r", true, before},
      {"an add, the lock given up in time", add, asked, nodes::Confirm, false,
       Lines({Alpha, Bravo, nodes::Stored("CHARLIE")})},
      // The delete that went through keeps the line it removed in PHONE.DEL.
      {"a delete, the lock given up in time", "2\rBRAVO", named, "\r", false, Lines({Alpha}), {"PHONE.DEL", "PHONE.LST"}},
  };
  // Side by side, each on its own folder, so that the waits overlap.
  std::vector<std::thread> runs;
  for (const Case& c : cases) runs.emplace_back([&c] { ChangeWhileLocked(c); });
  for (std::thread& run : runs) run.join();
}

}  // namespace
