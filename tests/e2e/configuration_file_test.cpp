// The configuration file that keeps a Linux door entry short: the shared directory and the log from
// the file PHONEDOOR_CONFIG names, the command line winning over it, and each mistake in it told in
// one line, a call that cannot go right never started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_under_test.h"

namespace {

using e2e::Door;
using e2e::Options;

const std::string Add = "1\r" + expect::NightOwlAnswers + "7\r";
const std::string& Stored = expect::NightOwlStored;

// A call that adds an entry, with the node's door.conf as the configuration file.
Door& AddThrough(std::unique_ptr<Door>& door, const std::string& conf, std::vector<std::string> arguments) {
  Options options;
  options.files = {{"door.conf", conf}, {"shared/PHONE.LST", ""}, {"other/PHONE.LST", ""}};
  options.environment = {"PHONEDOOR_CONFIG=door.conf"};
  options.arguments = std::move(arguments);
  door = std::make_unique<Door>(options);
  if (door->WaitFor("Your choice (1-7): ")) door->Type(Add);
  door->Finish();
  return *door;
}

TEST(ConfigurationFile, GivesTheDirectoryAndTheLogTheCommandLineLeavesOut) {
  std::unique_ptr<Door> door;
  const std::string conf = "# the shared directory\r\n  directory = shared  \r\n\nlog=shared/door.log\n";
  // An argument the door passes over says so in the log the file named.
  AddThrough(door, conf, {"--passed-over"});
  EXPECT_EQ(door->File("shared/PHONE.LST"), Stored);
  EXPECT_NE(door->File("shared/door.log").find("Argument --passed-over: "), std::string::npos);
  EXPECT_EQ(door->errors, "");
  // The command line wins, for each switch on its own.
  AddThrough(door, conf, {"--directory", "other", "--log=other/door.log", "--passed-over"});
  EXPECT_EQ(door->File("other/PHONE.LST"), Stored);
  EXPECT_EQ(door->File("shared/PHONE.LST"), "");
  EXPECT_NE(door->File("other/door.log").find("Argument --passed-over: "), std::string::npos);
  EXPECT_FALSE(door->Exists("shared/door.log"));
  // A name the door has no setting for is told and passed over.
  AddThrough(door, "directory=shared\nline=fd:3\n", {});
  EXPECT_EQ(door->File("shared/PHONE.LST"), Stored);
  EXPECT_EQ(door->errors,
            "phonedoor: door.conf, line 2, is no setting of the door (directory=PATH or log=FILE); passed over\n");
}

TEST(ConfigurationFile, AMistakeInItEndsTheDoorBeforeTheCallerSeesAnything) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::string conf, errors;
  } cases[] = {
      {"a file that is not there", {"PHONEDOOR_CONFIG=nosuch.conf"}, "",
       "phonedoor: cannot read the configuration file nosuch.conf: No such file or directory\n"},
      {"a directory of nothing", {"PHONEDOOR_CONFIG=door.conf"}, "directory=nosuch\n",
       "directory in door.conf: no folder nor file at nosuch\n"},
      {"an empty directory", {"PHONEDOOR_CONFIG=door.conf"}, "directory=\n", "directory in door.conf needs a value\n"},
      {"a log the door cannot write", {"PHONEDOOR_CONFIG=door.conf"}, "log=nosuch/door.log\n",
       "log in door.conf: the door cannot write to nosuch/door.log\n"},
  };
  for (const Case& c : cases) {
    Options options;
    options.files = {{"door.conf", c.conf}};
    options.environment = c.environment;
    Door door(options);
    EXPECT_EQ(door.Finish(), 1) << c.what;
    EXPECT_EQ(door.received, "") << c.what;
    EXPECT_EQ(door.errors, c.errors) << c.what;
  }
}

}  // namespace
