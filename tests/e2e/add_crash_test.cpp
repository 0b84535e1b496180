// Doors killed outright at random moments while several of them add to one shared PHONE.LST at once:
// whenever they die, the file's data is whole lines, the starting ones first, each add at most once,
// and every add whose door went on past the write is there.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/nodes_support.h"
#include "tests/support/expected_screens.h"

namespace {

using e2e::Door;

constexpr int Groups = 5;  // side by side, each on its own folder
constexpr int Rounds = 10;
constexpr int DoorsPerRound = 4;
// Long enough to take the yes, write and redraw, so that kills fall on both sides: a door takes keys
// that are there at once, so this is a few milliseconds.
constexpr int WindowUs = 4000;

std::vector<std::string> StartingLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; i++) lines.push_back(nodes::Stored("S" + std::to_string(i)));
  return lines;
}

struct Tally {
  std::atomic<int> past{0}, cut{0};
};

// The data of the file (up to its first Ctrl-Z) as lines; false when it does not end in a line end.
bool DataLines(const std::string& bytes, std::vector<std::string>* lines) {
  std::string data = bytes.substr(0, bytes.find('\x1a'));
  if (!data.empty() && data.substr(data.size() - 2) != "\r\n") return false;
  for (size_t at = 0; at < data.size();) {
    size_t end = data.find("\r\n", at);
    lines->push_back(data.substr(at, end - at));
    at = end + 2;
  }
  return true;
}

void KillDuringAdds(int group, unsigned seed, Tally& tally) {
  std::mt19937 random(seed + group);
  const std::vector<std::string> starting = StartingLines();
  // Every other folder's file ends in a Ctrl-Z and bytes after it, which the first add cuts.
  nodes::SharedFolder folder(expect::Lines(starting) + (group % 2 ? "\x1a" + std::string(300, 'j') : ""));
  std::set<std::string> attempted, mustHave;
  for (int round = 0; round < Rounds; round++) {
    std::vector<std::unique_ptr<Door>> doors;
    std::vector<std::string> names;
    for (int d = 0; d < DoorsPerRound; d++) {
      names.push_back("G" + std::to_string(group) + " R" + std::to_string(round) + " D" + std::to_string(d));
      attempted.insert(nodes::Stored(names.back()));
      doors.push_back(std::make_unique<Door>(folder.Node()));
    }
    for (int d = 0; d < DoorsPerRound; d++) {
      ASSERT_TRUE(doors[d]->WaitFor(nodes::MenuPrompt));
      doors[d]->Type(nodes::AddKeys(names[d]));
    }
    for (auto& door : doors) ASSERT_TRUE(door->WaitFor("Is this correct (Y/N)? ", 10000));
    for (auto& door : doors) door->Type(nodes::Confirm);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, WindowUs)(random)));
    for (auto& door : doors) kill(door->Pid(), SIGKILL);
    for (int d = 0; d < DoorsPerRound; d++) {
      ASSERT_EQ(doors[d]->Finish(), 128 + SIGKILL);
      // The menu's redraw comes only after the entry's write.
      bool past = doors[d]->received.find("Is this correct (Y/N)? y\r\n^J") != std::string::npos;
      (past ? tally.past : tally.cut)++;
      if (past) mustHave.insert(nodes::Stored(names[d]));
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(DataLines(folder.PhoneList(), &lines)) << "a torn last line";
    ASSERT_GE(lines.size(), starting.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + starting.size()), starting);
    std::set<std::string> added(lines.begin() + starting.size(), lines.end());
    EXPECT_EQ(added.size(), lines.size() - starting.size()) << "an add stored twice";
    for (const std::string& line : added) EXPECT_TRUE(attempted.count(line)) << "not a whole entry: " << line;
    for (const std::string& line : mustHave) EXPECT_TRUE(added.count(line)) << "lost: " << line;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"PHONE.LST"});
}

TEST(AddCrashTest, SharedPhoneListIsWholeLinesAndKeepsEveryWrittenAdd) {
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  Tally tally;
  std::vector<std::thread> groups;
  for (int g = 0; g < Groups; g++) groups.emplace_back([&, g] { KillDuringAdds(g, seed, tally); });
  for (std::thread& g : groups) g.join();
  // The kills must have fallen on both sides of the write for the test to say anything.
  const int kills = Groups * Rounds * DoorsPerRound;
  std::printf("%d kills: %d after the redraw, %d before it\n", kills, tally.past.load(), tally.cut.load());
  EXPECT_GE(tally.past, kills / 10) << tally.cut << " killed before the redraw";
  EXPECT_GE(tally.cut, kills / 10) << tally.past << " killed after the redraw";
}

}  // namespace
