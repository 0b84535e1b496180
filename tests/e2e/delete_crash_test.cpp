// The door killed outright at random moments while it deletes from a directory of 100,000 entries:
// whenever it dies, PHONE.LST holds either every line it had or exactly the kept lines, and once it
// holds the kept lines, PHONE.DEL holds every removed one: no line is in neither file. A delete done
// again after a kill leaves one record that can be restored, whatever the killed one left.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/door_under_test.h"

namespace {

using e2e::Door;
using e2e::Options;
using Clock = std::chrono::steady_clock;

constexpr int Entries = 100000;
constexpr int Kills = 200;
const std::string Doomed = "Z";

struct Directory {
  std::string before, kept, removed;
};

// Every seventh entry has the doomed name; every hundredth line runs on past column 79.
const Directory& TheDirectory() {
  static const Directory directory = [] {
    Directory d;
    for (int i = 0; i < Entries; i++) {
      std::string name = i % 7 == 3 ? Doomed : "BOARD " + std::to_string(i);
      name.resize(20, ' ');
      std::string line = name + "  212-555-" + std::to_string(1000 + i % 9000) + "  2400   24 HOURS" +
                         std::string(18, ' ') + "TANDNET";
      if (i % 100 == 0) line += std::string(60, 'x');
      line += "\r\n";
      d.before += line;
      (i % 7 != 3 ? d.kept : d.removed) += line;
    }
    return d;
  }();
  return directory;
}

// Choice 2 and the doomed name, up to the moment the delete begins: the work file is there. (What the
// door sends meanwhile goes out at its next prompt, so the screen cannot tell.)
void StartDelete(Door& door) {
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("2\r" + Doomed + "\r");
  for (Clock::time_point until = Clock::now() + std::chrono::seconds(10); !door.Exists("TEMP.lst");) {
    ASSERT_LT(Clock::now(), until) << "the delete did not begin";
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

Options OnTheDirectory() {
  Options options;
  options.files["PHONE.LST"] = TheDirectory().before;
  return options;
}

// PHONE.DEL holds one record, of those lines (or of the first of them, where the door was killed while
// it wrote them).
bool RecordHolds(const Door& door, const std::string& lines, bool orPart = false) {
  if (!door.Exists("PHONE.DEL")) return orPart;
  std::string deleted = door.File("PHONE.DEL");
  size_t header = deleted.find("\r\n");
  if (!deleted.starts_with("deleted 1 ")) return orPart && deleted.size() < 64;
  if (header == std::string::npos) return orPart;
  std::string kept = deleted.substr(header + 2);
  return kept == lines || (orPart && lines.starts_with(kept));
}

// One delete to the end, to measure how long it takes here.
Clock::duration TimeADelete() {
  Door door(OnTheDirectory());
  StartDelete(door);
  Clock::time_point start = Clock::now();
  // The menu comes back when the delete is done.
  bool back = door.WaitFor("What is the name? " + Doomed + "\r\n\r\n" + e2e::MenuScreen(true), 60000);
  Clock::duration took = Clock::now() - start;
  door.Type("7\r");
  EXPECT_TRUE(back && door.Finish(60000) == 0);
  EXPECT_EQ(door.File("PHONE.LST"), TheDirectory().kept);
  EXPECT_TRUE(RecordHolds(door, TheDirectory().removed));
  EXPECT_FALSE(door.Exists("TEMP.lst"));
  return took;
}

enum class Outcome { Old, OldWithWorkFile, Replaced, Broken };

// Another node deletes the name again on what the killed one left: --deleted then offers the lines
// once, and the killed record as not done.
bool RetriedOnce(const Door& killed) {
  Options options = OnTheDirectory();
  if (killed.Exists("PHONE.DEL")) options.files["PHONE.DEL"] = killed.File("PHONE.DEL");
  Door again(options);
  StartDelete(again);
  if (!again.WaitFor("What is the name? " + Doomed + "\r\n\r\n" + e2e::MenuScreen(true), 60000)) return false;
  again.Type("7\r");
  if (again.Finish(60000) != 0 || again.File("PHONE.LST") != TheDirectory().kept) return false;
  std::string shown = e2e::RunSysop(again.Directory(), "--deleted").out;
  size_t offered = 0;
  for (size_t at = 0; (at = shown.find(" can be restored\n", at)) != std::string::npos; at++) offered++;
  return offered == 1 && shown.starts_with("deleted " + std::string(killed.Exists("PHONE.DEL") && !killed.File("PHONE.DEL").empty() ? "2 " : "1 "));
}

Outcome KillDuringADelete(std::chrono::microseconds after, bool retry) {
  Door door(OnTheDirectory());
  StartDelete(door);
  std::this_thread::sleep_for(after);
  kill(door.Pid(), SIGKILL);
  if (door.Finish() != 128 + SIGKILL) return Outcome::Broken;
  std::string left = door.File("PHONE.LST");
  if (left == TheDirectory().kept) return RecordHolds(door, TheDirectory().removed) ? Outcome::Replaced : Outcome::Broken;
  if (left != TheDirectory().before || !RecordHolds(door, TheDirectory().removed, true)) return Outcome::Broken;
  if (retry && !RetriedOnce(door)) return Outcome::Broken;
  return door.Exists("TEMP.lst") ? Outcome::OldWithWorkFile : Outcome::Old;
}

// Linux only: the door is killed by a signal, and hundreds of runs are needed.
TEST(DeleteCrashTest, PhoneListIsWholeWheneverTheDoorIsKilled) {
  // Doors run side by side to keep the test short; the deletes are timed side by side too, so that
  // the kills fall over the whole of a delete as it goes under that load.
  constexpr int Workers = 4;
  TheDirectory();
  std::atomic<long long> longest{0};
  std::vector<std::thread> timers;
  for (int w = 0; w < Workers; w++)
    timers.emplace_back([&] {
      long long took = std::chrono::duration_cast<std::chrono::microseconds>(TimeADelete()).count();
      for (long long seen = longest; took > seen && !longest.compare_exchange_weak(seen, took);) {}
    });
  for (std::thread& t : timers) t.join();
  ASSERT_FALSE(HasFailure());
  // A little past the end, so that some kills come after the rename.
  const long long window = longest * 5 / 4;
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed) + ", kills within " + std::to_string(window) + " us");

  std::atomic<int> counts[4] = {};
  std::vector<std::thread> workers;
  for (int w = 0; w < Workers; w++)
    workers.emplace_back([&, w] {
      std::mt19937 random(seed + w);
      std::uniform_int_distribution<long long> moment(0, window);
      for (int run = w; run < Kills; run += Workers)
        counts[static_cast<int>(KillDuringADelete(std::chrono::microseconds(moment(random)), run % 10 == 0))]++;
    });
  for (std::thread& t : workers) t.join();
  int old = counts[0], midway = counts[1], replaced = counts[2], broken = counts[3];
  EXPECT_EQ(broken, 0) << "PHONE.LST was not whole, PHONE.DEL lacked its lines, or the door was not killed";
  // The kills must have fallen during the copying and after the rename for the test to say anything.
  EXPECT_GE(midway, Kills / 4) << old << " before the copy, " << replaced << " after the rename";
  EXPECT_GT(replaced, 0);
}

}  // namespace
