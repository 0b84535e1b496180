// Where a node finds the shared PHONE.LST: at the end of a long PATH, and on Linux in a directory
// deep in a board's tree, named along PATH or by --directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace {

using e2e::Door;
using e2e::Options;
using expect::Board;
using expect::Lines;
using expect::Stored;

const Board Central{"TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET"};
const Board Owl{"NIGHT OWL", "*   555-9876", "9600", "MON-FRI 8PM-6AM", "KORVO"};

// A delete of NIGHT OWL from the directory file at shared, which holds both boards; it must leave
// shared with the other board alone, and nothing in the node directory.
void DeleteFromShared(Door& door, const std::string& shared) {
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("2\rnight owl\r7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.File(shared), Lines({Stored(Central)}));
  EXPECT_FALSE(door.Exists("PHONE.LST"));
  EXPECT_FALSE(door.Exists("TEMP.lst"));
  EXPECT_EQ(door.errors, "");
}

class SharedDirectoryTest : public e2e::OnEitherProgram {};

// Folders that hold no PHONE.LST before the one that does: on Linux well over 1,024 bytes of them;
// on DOS about 1,000 bytes, the most that DOSBox's environment takes, read in many windows.
TEST_P(SharedDirectoryTest, TheLastFolderOfALongPathIsSearched) {
  Options options;
  const int folders = GetParam() == e2e::Program::Dos ? 90 : 120;
  for (int i = 0; i < folders; i++) options.pathFolders.push_back("EMPTY" + std::to_string(i));
  options.pathFolders.push_back("SHARED");
  options.files["SHARED/PHONE.LST"] = Lines({Stored(Central), Stored(Owl)});
  Door door(GetParam(), options);
  DeleteFromShared(door, "SHARED/PHONE.LST");
}

INSTANTIATE_TEST_SUITE_P(Programs, SharedDirectoryTest, e2e::BothPrograms, e2e::ProgramName);

// Folders of a board's tree, 300 characters below the node directory.
std::string DeepFolder() {
  std::string folder = "boards";
  while (folder.size() < 300) folder += "/node-shared-directory-" + std::to_string(folder.size());
  return folder;
}

TEST(SharedDirectoryOnLinux, ADeepSharedDirectoryIsFound) {
  struct Case {
    const char* what;
    bool byArgument;
    std::string name;
  } cases[] = {
      {"along PATH", false, "PHONE.LST"},
      {"by --directory", true, "PHONE.LST"},
      {"along PATH, under its lower-case name", false, "phone.lst"},
  };
  const std::string deep = DeepFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    if (c.byArgument) options.arguments = {"--directory", deep};
    else options.pathFolders = {"nowhere", deep};
    options.files[deep + "/" + c.name] = Lines({Stored(Central), Stored(Owl)});
    Door door(options);
    DeleteFromShared(door, deep + "/" + c.name);
  }
}

}  // namespace
