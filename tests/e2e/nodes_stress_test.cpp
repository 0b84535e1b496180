// Eight nodes at once on one shared PHONE.LST on their PATH, as the demo board lays it out, each
// running a random mix of adds, deletes and listings. Afterwards the file holds exactly the starting
// lines less the deleted names, then every accepted add, each line whole; no work file is left; and
// every listing showed the whole file as it was at some moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/nodes_support.h"
#include "tests/support/expected_screens.h"

namespace {

using e2e::Door;

constexpr int Nodes = 8;
constexpr int OperationsPerNode = 26;
constexpr int StartingBoards = 60;

// Every line of a listing's screens that is not a row: the choice's echo, the cleared screen, the
// header, the page breaks and the end.
const std::set<std::string>& FrameLines() {
  static const std::set<std::string> frame = [] {
    expect::Screen screen{false};
    std::set<std::string> lines{"3"};
    for (const std::string& piece : {screen.Clear(), screen.Header(), screen.PageBreak("y"), screen.End("m")})
      for (const std::string& line : nodes::SplitLines(piece)) lines.insert(line);
    return lines;
  }();
  return frame;
}

struct Record {
  std::vector<std::string> starting;  // stored lines
  std::mutex mutex;
  std::set<std::string> deleted;     // names
  std::vector<std::string> added;    // stored lines, as accepted
  std::vector<std::vector<std::string>> listings;  // the rows of each, as stored lines
  int operations = 0;
};

// The rows of a listing, as the stored lines they show; a row that is none of them fails the test.
std::vector<std::string> ListedLines(const std::string& screens, const std::map<std::string, std::string>& byRow) {
  std::vector<std::string> listed;
  for (const std::string& line : nodes::SplitLines(screens)) {
    if (FrameLines().count(line)) continue;
    auto found = byRow.find(line + "\r\n");
    EXPECT_NE(found, byRow.end()) << "a torn or unknown row: " << line;
    if (found != byRow.end()) listed.push_back(found->second);
  }
  return listed;
}

// Waits for whichever of the two texts comes first after from; its position, or npos.
size_t WaitForEither(Door& door, size_t from, const std::string& one, const std::string& other, std::string* which) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    size_t a = door.received.find(one, from), b = door.received.find(other, from);
    if (a != std::string::npos || b != std::string::npos) {
      *which = a < b ? one : other;
      return std::min(a, b);
    }
    if (std::chrono::steady_clock::now() > until) return std::string::npos;
    door.WaitFor(std::string(1, '\0'), 20);
  }
}

// Choice 3 through every page; the screens of the listing.
std::string ListAll(Door& door) {
  size_t start = door.received.size();
  door.Type("3\r");
  for (size_t from = start;;) {
    std::string which;
    size_t at = WaitForEither(door, from, "Continue (Y/N)? ", "(M)enu or (E)xit? ", &which);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the listing stopped";
      return "";
    }
    from = at + which.size();
    bool end = which == "(M)enu or (E)xit? ";
    door.Type(end ? "m\r" : "y\r");
    if (end) return door.received.substr(start, at - start);
  }
}

void RunNode(int node, unsigned seed, const nodes::SharedFolder& folder, const std::map<std::string, std::string>& byRow,
             Record& run) {
  std::mt19937 random(seed + node);
  Door door(folder.Node());
  ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
  for (int op = 0; op < OperationsPerNode; op++) {
    size_t menus = nodes::Count(door.received, nodes::MenuPrompt);
    int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind < 4) {
      std::string name = "N" + std::to_string(node) + " ADD " + std::to_string(op);
      door.Type(nodes::AddKeys(name) + nodes::Confirm);
      ASSERT_TRUE(nodes::WaitForMenu(door, menus + 1, 20000)) << name;
      std::lock_guard<std::mutex> hold(run.mutex);
      run.added.push_back(nodes::Stored(name));
    } else if (kind < 7) {
      std::string name = "S" + std::to_string(std::uniform_int_distribution<int>(0, StartingBoards - 1)(random));
      door.Type(nodes::DeleteKeys(name));
      ASSERT_TRUE(nodes::WaitForMenu(door, menus + 1, 20000)) << name;
      std::lock_guard<std::mutex> hold(run.mutex);
      run.deleted.insert(name);
    } else {
      std::vector<std::string> listed = ListedLines(ListAll(door), byRow);
      ASSERT_TRUE(nodes::WaitForMenu(door, menus + 1, 20000));
      std::lock_guard<std::mutex> hold(run.mutex);
      run.listings.push_back(listed);
    }
    std::lock_guard<std::mutex> hold(run.mutex);
    run.operations++;
  }
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0) << "node " << node;
  EXPECT_EQ(door.errors, "") << "node " << node;
  EXPECT_TRUE(door.Exists("DOOR.SYS") && !door.Exists("TEMP.lst") && !door.Exists("PHONE.LST")) << "node " << node;
}

// A state of the file at some moment: starting lines in their order, none twice, then added lines in
// the order in which they reached the file (a prefix of the final order).
void ExpectAMomentOfTheFile(const std::vector<std::string>& listed, const std::vector<std::string>& starting,
                            const std::vector<std::string>& finalAdded) {
  size_t next = 0, added = 0;
  for (const std::string& line : listed) {
    auto at = std::find(starting.begin() + static_cast<long>(next), starting.end(), line);
    if (at != starting.end() && added == 0) {
      next = static_cast<size_t>(at - starting.begin()) + 1;
      continue;
    }
    ASSERT_LT(added, finalAdded.size()) << "a line out of order or twice: " << line;
    EXPECT_EQ(line, finalAdded[added]) << "added lines out of their order";
    added++;
  }
}

TEST(NodesStressTest, EightNodesAtOnceLoseNothingAndListingsSeeWholeFiles) {
  Record run;
  std::map<std::string, std::string> byRow;
  for (int i = 0; i < StartingBoards; i++) run.starting.push_back(nodes::Stored("S" + std::to_string(i)));
  for (const std::string& line : run.starting) byRow[nodes::Row(line)] = line;
  for (int node = 0; node < Nodes; node++)
    for (int op = 0; op < OperationsPerNode; op++) {
      std::string line = nodes::Stored("N" + std::to_string(node) + " ADD " + std::to_string(op));
      byRow[nodes::Row(line)] = line;
    }
  nodes::SharedFolder folder(expect::Lines(run.starting));
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));

  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> doors;
  for (int node = 0; node < Nodes; node++)
    doors.emplace_back([&, node] { RunNode(node, seed, folder, byRow, run); });
  for (std::thread& door : doors) door.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d operations (%zu adds, %zu names deleted, %zu listings) on %d nodes in %.1f seconds\n",
              run.operations, run.added.size(), run.deleted.size(), run.listings.size(), Nodes, seconds);
  RecordProperty("operations", run.operations);
  RecordProperty("nodes", Nodes);
  RecordProperty("seconds", static_cast<int>(seconds + 0.5));
  EXPECT_EQ(run.operations, Nodes * OperationsPerNode);

  std::string bytes = folder.PhoneList();
  ASSERT_TRUE(bytes.empty() || bytes.substr(bytes.size() - 2) == "\r\n");
  std::vector<std::string> lines = nodes::SplitLines(bytes);
  std::vector<std::string> kept;
  for (const std::string& line : run.starting)
    if (!run.deleted.count(line.substr(0, line.find_last_not_of(' ', 19) + 1))) kept.push_back(line);
  ASSERT_GE(lines.size(), kept.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(kept.size())), kept);
  std::vector<std::string> finalAdded(lines.begin() + static_cast<long>(kept.size()), lines.end());
  std::vector<std::string> sortedFinal = finalAdded, sortedAccepted = run.added;
  std::sort(sortedFinal.begin(), sortedFinal.end());
  std::sort(sortedAccepted.begin(), sortedAccepted.end());
  EXPECT_EQ(sortedFinal, sortedAccepted) << "every accepted add once, nothing else";
  std::vector<std::string> names = folder.Names();
  EXPECT_TRUE(names == std::vector<std::string>{"PHONE.LST"} || names == (std::vector<std::string>{"PHONE.DEL", "PHONE.LST"}));
  // Every starting line a delete took is kept in PHONE.DEL.
  const std::string deleted = folder.Deleted();
  for (const std::string& line : run.starting) {
    if (!std::count(kept.begin(), kept.end(), line)) {
      EXPECT_NE(deleted.find("\r\n" + line + "\r\n"), std::string::npos) << "not kept: " << line;
    }
  }
  for (const std::vector<std::string>& listed : run.listings) ExpectAMomentOfTheFile(listed, run.starting, finalAdded);
}

}  // namespace
