// A drop file or a directory file that is no regular file: a FIFO that nobody writes, or a link to a
// device that never ends. The door opens neither: the opening fails as a denied access, and what a
// failed opening does there follows (the run-time report for the drop file, the add and the delete,
// "No listings available" for a listing). Linux only: DOS has neither FIFOs nor links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;

struct Special {
  const char* what;
  void (*make)(const std::string& path);
};

const Special Kinds[] = {
    {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }},
    {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
};

constexpr int Soon = 5000;

TEST(SpecialFilesTest, ADropFileThatIsNoFileIsADeniedAccess) {
  for (const Special& kind : Kinds) {
    std::string folder = lines::TempDirectory("phonedoor-special");
    kind.make(folder + "/DOOR.SYS");
    e2e::Options options;
    options.withDropFile = false;
    options.arguments = {folder + "/DOOR.SYS"};
    Door door(options);
    EXPECT_EQ(door.Finish(Soon), 5) << kind.what;
    EXPECT_NE(door.errors.find("Runtime error 005 at ReadDropFile.\n"), std::string::npos) << kind.what << door.errors;
    EXPECT_EQ(door.received, "") << kind.what;
    fs::remove_all(folder);
  }
}

TEST(SpecialFilesTest, ADirectoryFileThatIsNoFileIsNeverOpened) {
  for (const Special& kind : Kinds) {
    for (const char* change : {"1\r", "2\rBRAVO\r"}) {
      Door door;
      ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << kind.what;
      kind.make(door.Directory() + "/PHONE.LST");
      door.received.clear();
      door.Type("3\r");
      ASSERT_TRUE(door.WaitFor("No listings available\r\n" + e2e::MenuScreen(true), Soon)) << kind.what;
      door.Type(change);
      EXPECT_EQ(door.Finish(Soon), 5) << kind.what << change;
      // The listing's line for the sysop, then the report's.
      const std::string note = door.FailureNote("PHONE.LST", "not a regular file");
      EXPECT_EQ(door.errors, note + door.Message("Runtime error 005 at opening PHONE.LST.") + note) << kind.what << change;
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(door.Directory() + "/PHONE.LST"))) << kind.what;
    }
  }
}

}  // namespace
