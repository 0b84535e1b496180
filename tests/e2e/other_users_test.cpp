// The nodes of a board and the other users of its machine on one shared folder: links another user
// planted there, which a node of root's never follows and through which it makes nothing, and the
// modes of the files one node makes, which the nodes of other users must go on opening. Linux only,
// and played by root, the one user that can be another.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/nodes_support.h"
#include "tests/support/other_users.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;
using expect::Lines;
using others::Nobody;

const std::string Alpha = nodes::Stored("ALPHA"), Bravo = nodes::Stored("BRAVO"), Charlie = nodes::Stored("CHARLIE");
const std::string AddCharlie = nodes::AddKeys("CHARLIE") + nodes::Confirm + "7\r";
const std::string DeleteBravo = nodes::DeleteKeys("BRAVO") + "7\r";

class OtherUsersTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root can plant another user's link or run a node as another user";
  }
};

TEST_F(OtherUsersTest, ARootNodeNeitherFollowsNorMakesAnythingThroughAnotherUsersLink) {
  const struct Case {
    const char* link;
    bool toExisting;  // else to a name not made yet
    bool withDirectory;
  } cases[] = {
      {"PHONE.LCK", false, true},
      {"PHONE.LST", true, false},
      {"PHONE.LST", false, false},
      {"phone.lst", true, false},
  };
  for (const Case& c : cases) {
    for (const std::string& keys : {AddCharlie, DeleteBravo}) {
      others::Victims victims;
      e2e::Options options;
      if (c.withDirectory) options.files["PHONE.LST"] = Lines({Alpha, Bravo});
      options.prepare = [&](const std::string& node) {
        others::Plant(node + "/" + c.link, c.toExisting ? victims.Existing() : victims.Unmade());
      };
      Door door(options);
      ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
      door.Type(keys);
      const std::string trace = std::string(c.link) + (c.toExisting ? " to a file" : " to no file") + ", " + keys;
      EXPECT_EQ(door.Finish(), 5) << trace;
      EXPECT_NE(door.errors.find(std::string(c.link) + " is a link of uid 65534"), std::string::npos)
          << trace << "\n" << door.errors;
      EXPECT_NE(door.errors.find("chown -h root"), std::string::npos) << trace;
      EXPECT_TRUE(victims.Untouched()) << trace;
      if (c.withDirectory) {
        EXPECT_EQ(door.File("PHONE.LST"), Lines({Alpha, Bravo})) << trace;
      }
      EXPECT_FALSE(door.Exists("TEMP.lst")) << trace;
    }
  }
}

TEST_F(OtherUsersTest, ALogThatIsAnotherUsersLinkEndsTheDoorAtStart) {
  for (bool toExisting : {true, false}) {
    others::Victims victims;
    e2e::Options options;
    options.arguments = {"--log", "door.log"};
    options.prepare = [&](const std::string& node) {
      others::Plant(node + "/door.log", toExisting ? victims.Existing() : victims.Unmade());
    };
    Door door(options);
    EXPECT_EQ(door.Finish(), 1) << toExisting;
    EXPECT_NE(door.errors.find("door.log is a link of uid 65534"), std::string::npos) << door.errors;
    EXPECT_NE(door.errors.find("--log"), std::string::npos) << door.errors;
    EXPECT_TRUE(victims.Untouched()) << toExisting;
  }
}

// The rule refuses only other users' links: a node follows its own user's and root's.
TEST_F(OtherUsersTest, LinksOfTheNodesOwnUserAndOfRootAreFollowed) {
  for (uid_t owner : {Nobody, uid_t{0}}) {
    nodes::SharedFolder shared(Lines({Alpha}));
    fs::permissions(shared.Path(), fs::perms::all);
    fs::permissions(shared.PhoneListPath(), fs::perms(0666));
    e2e::Options options;
    options.runAsUser = Nobody;
    options.prepare = [&](const std::string& node) { others::Plant(node + "/PHONE.LST", shared.PhoneListPath(), owner); };
    Door door(options);
    ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
    door.Type(AddCharlie);
    EXPECT_EQ(door.Finish(), 0) << owner << "\n" << door.errors;
    EXPECT_EQ(shared.PhoneList(), Lines({Alpha, Charlie})) << owner;
  }
}

// A delete by root replaces the directory file: the new one keeps the old one's owner and its read
// and write bits (never an execute bit), so that a node of the other user goes on adding.
TEST_F(OtherUsersTest, AfterARootDeleteANodeOfTheUserWhoseFileItWasStillAdds) {
  const struct Case {
    uid_t owner;
    mode_t mode, kept;
  } cases[] = {{0, 0666, 0666}, {Nobody, 0600, 0600}, {Nobody, 0764, 0664}};
  for (const Case& c : cases) {
    nodes::SharedFolder shared(Lines({Alpha, Bravo}));
    fs::permissions(shared.Path(), fs::perms::all);
    ASSERT_EQ(chown(shared.PhoneListPath().c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(shared.PhoneListPath().c_str(), c.mode), 0);
    const std::string trace = std::to_string(c.owner) + " " + std::to_string(c.mode);
    {
      Door root(shared.Node());
      ASSERT_TRUE(root.WaitFor(nodes::MenuPrompt));
      root.Type(DeleteBravo);
      EXPECT_EQ(root.Finish(), 0) << trace;
    }
    struct stat status;
    ASSERT_EQ(stat(shared.PhoneListPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.kept) << trace;
    EXPECT_EQ(status.st_uid, c.owner) << trace;
    e2e::Options other = shared.Node();
    other.runAsUser = Nobody;
    Door node(other);
    ASSERT_TRUE(node.WaitFor(nodes::MenuPrompt));
    node.Type(AddCharlie);
    EXPECT_EQ(node.Finish(), 0) << trace << "\n" << node.errors;
    EXPECT_EQ(shared.PhoneList(), Lines({Alpha, Charlie})) << trace;
  }
}

}  // namespace
