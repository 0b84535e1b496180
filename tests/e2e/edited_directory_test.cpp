// PHONE.LST as the sysop's own tools leave it: lines ended by a bare LF (an editor on Linux), and a
// file with no write bit for anyone, which the door leaves alone whoever runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;
using e2e::Options;
using expect::Board;
using expect::Stored;

using expect::Central;
using expect::Harbour;
using expect::Owl;
const std::vector<Board> Boards = {Central, Owl, Harbour};

// Choice 1 with the answers that store Harbour.
const std::string AddHarbour = "1\rharbour\rn\r415-321-0000\r1200\rweekends\r\ry\r";

Options WithDirectory(const std::string& bytes) {
  Options options;
  options.files["PHONE.LST"] = bytes;
  return options;
}

TEST(EditedDirectoryTest, EveryLineEndOfAnEditorEndsOneLine) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"bare LFs", Stored(Central) + "\n" + Stored(Owl) + "\n" + Stored(Harbour) + "\n"},
      {"mixed, the last line open", Stored(Central) + "\r\n" + Stored(Owl) + "\n" + Stored(Harbour)},
      {"a bare CR among bare LFs", Stored(Central) + "\n" + Stored(Owl) + "\r" + Stored(Harbour) + "\n"},
  };
  const expect::Screen s{true};
  for (const Case& c : cases) {
    Door door(WithDirectory(c.bytes));
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    door.Type("3\rm\r" "2\rtandnet central\r" "7\r");
    EXPECT_EQ(door.Finish(), 0) << c.what;
    EXPECT_EQ(door.received, e2e::StartScreen(true) + "3\r\n" + s.Listing(Boards) + e2e::MenuScreen(true) +
                                 "2\r\n" + s.Question(expect::NamePrompt, "tandnet central") +
                                 e2e::MenuScreen(true) + "7\r\n")
        << c.what;
    // The delete of the first board keeps the others, each written back with CR LF.
    EXPECT_EQ(door.File("PHONE.LST"), expect::Lines({Stored(Owl), Stored(Harbour)})) << c.what;
    EXPECT_EQ(door.errors, "") << c.what;
  }
}

TEST(EditedDirectoryTest, AnAddAfterABareLfStartsNoEmptyLine) {
  const std::string before = Stored(Central) + "\n" + Stored(Owl) + "\n";
  Door door(WithDirectory(before));
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type(AddHarbour + "7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.File("PHONE.LST"), before + Stored(Harbour) + "\r\n");
}

// Root may write any file; DOS would still refuse one marked read-only, and so does the door.
TEST(EditedDirectoryTest, AFileWithNoWriteBitIsReadOnlyEvenForRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root; the tests as another user run in AddTest and ListingsTest";
  const std::string before = expect::Lines({Stored(Central), Stored(Owl)});
  struct Case {
    const char* what;
    std::string keys;
  } cases[] = {
      {"an add", AddHarbour},
      {"a delete", "2\rnight owl\r"},
  };
  for (const Case& c : cases) {
    Door door(WithDirectory(before));
    fs::permissions(door.Directory() + "/PHONE.LST", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    door.Type(c.keys + "7\r");
    EXPECT_EQ(door.Finish(), 5) << c.what;
    EXPECT_EQ(door.errors, "Runtime error 005 at opening PHONE.LST.\n" +
                               door.FailureNote("PHONE.LST", "no write permission bit: marked read-only"))
        << c.what;
    EXPECT_EQ(door.File("PHONE.LST"), before) << c.what;
    EXPECT_FALSE(door.Exists("TEMP.lst")) << c.what;
  }
}

}  // namespace
