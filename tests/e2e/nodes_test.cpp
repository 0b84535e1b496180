// Several nodes on one shared PHONE.LST, one step after another: an add accepted after another
// node's delete, two adds open at once, two deletes at once, and a listing while the file is locked.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/nodes_support.h"
#include "tests/support/expected_screens.h"

namespace {

using e2e::Door;
using expect::Lines;
using nodes::SharedFolder;

const std::string Alpha = nodes::Stored("ALPHA"), Bravo = nodes::Stored("BRAVO"), Charlie = nodes::Stored("CHARLIE");

// Doors at the menu, each with its add typed up to the confirmation.
void OpenAdds(const std::vector<std::pair<Door*, std::string>>& adds) {
  for (const auto& [door, name] : adds) {
    ASSERT_TRUE(door->WaitFor(nodes::MenuPrompt));
    door->Type(nodes::AddKeys(name));
  }
  for (const auto& [door, name] : adds) ASSERT_TRUE(door->WaitFor("Is this correct (Y/N)? ", 10000)) << name;
}

void Leave(Door& door) {
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.errors, "");
}

TEST(NodesTest, AnAddAcceptedAfterAnotherNodesDeleteIsStored) {
  SharedFolder folder(Lines({Alpha, Bravo, Charlie}));
  Door adding(folder.Node()), deleting(folder.Node());
  OpenAdds({{&adding, "DELTA"}});
  ASSERT_TRUE(deleting.WaitFor(nodes::MenuPrompt));
  deleting.Type(nodes::DeleteKeys("BRAVO"));
  ASSERT_TRUE(nodes::WaitForMenu(deleting, 2));
  adding.Type(nodes::Confirm);
  ASSERT_TRUE(nodes::WaitForMenu(adding, 2));
  Leave(adding);
  Leave(deleting);
  EXPECT_EQ(folder.PhoneList(), Lines({Alpha, Charlie, nodes::Stored("DELTA")}));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"PHONE.DEL", "PHONE.LST"}));
}

TEST(NodesTest, TwoAddsOpenAtOnceAreBothStored) {
  // Ending in a Ctrl-Z and some bytes after it, which the first add cuts.
  SharedFolder folder(Lines({Alpha}) + "\x1a" "old tail");
  Door first(folder.Node()), second(folder.Node());
  OpenAdds({{&first, "DELTA"}, {&second, "ECHO"}});
  first.Type(nodes::Confirm);
  ASSERT_TRUE(nodes::WaitForMenu(first, 2));
  second.Type(nodes::Confirm);
  ASSERT_TRUE(nodes::WaitForMenu(second, 2));
  Leave(first);
  Leave(second);
  EXPECT_EQ(folder.PhoneList(), Lines({Alpha, nodes::Stored("DELTA"), nodes::Stored("ECHO")}));
}

TEST(NodesTest, TwoDeletesAtOnceEachRemoveTheirNameAndNothingElse) {
  // Large enough that the two deletes overlap for a good part of their run.
  std::string before, kept, xs, ys;
  for (int i = 0; i < 200000; i++) {
    std::string line = nodes::Stored(i % 7 == 3 ? "X" : i % 11 == 5 ? "Y" : "BOARD " + std::to_string(i)) + "\r\n";
    before += line;
    (i % 7 == 3 ? xs : i % 11 == 5 ? ys : kept) += line;
  }
  SharedFolder folder(before);
  Door one(folder.Node()), other(folder.Node());
  ASSERT_TRUE(one.WaitFor(nodes::MenuPrompt));
  ASSERT_TRUE(other.WaitFor(nodes::MenuPrompt));
  one.Type("2\rX");
  other.Type("2\rY");
  ASSERT_TRUE(one.WaitFor("What is the name? X"));
  ASSERT_TRUE(other.WaitFor("What is the name? Y"));
  one.Type("\r");
  other.Type("\r");
  ASSERT_TRUE(nodes::WaitForMenu(one, 2, 30000));
  ASSERT_TRUE(nodes::WaitForMenu(other, 2, 30000));
  Leave(one);
  Leave(other);
  EXPECT_TRUE(folder.PhoneList() == kept) << "the file holds " << folder.PhoneList().size() << " bytes, not "
                                          << kept.size();
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"PHONE.DEL", "PHONE.LST"}));
  // One record each, numbered in the order the lock let them in.
  const std::string deleted = folder.Deleted();
  const size_t second = deleted.find("\r\ndeleted 2 ") + 2;
  ASSERT_TRUE(deleted.starts_with("deleted 1 ") && second > 1) << deleted.substr(0, 200);
  std::string first = deleted.substr(deleted.find("\r\n") + 2, second - deleted.find("\r\n") - 2);
  std::string last = deleted.substr(deleted.find("\r\n", second) + 2);
  EXPECT_TRUE((first == xs && last == ys) || (first == ys && last == xs)) << "a record does not hold its lines";
}

TEST(NodesTest, AListingNeverWaitsForTheLock) {
  SharedFolder folder(Lines({Alpha, Bravo}));
  nodes::HeldLock lock(folder.LockPath());
  ASSERT_TRUE(lock.Held());
  Door door(folder.Node());
  ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
  door.Type("3\r");
  // Well within the lock wait.
  ASSERT_TRUE(door.WaitFor("(M)enu or (E)xit? ", 2000));
  door.Type("e\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_NE(door.received.find(expect::Screen{false}.Listing({nodes::Board("ALPHA"), nodes::Board("BRAVO")}, {}, "e")),
            std::string::npos);
}

}  // namespace
