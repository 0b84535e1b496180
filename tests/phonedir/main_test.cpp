// Finding the directory file along PATH, and the menu's redraw and ways out.
#include "phonedir/main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "door/caller_link.h"
#include "phonedir/command_line.h"
#include "tests/support/fake_platform.h"

namespace {

namespace fs = std::filesystem;

class LocateDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    const char* path = getenv("PATH");
    saved_ = path ? path : "";
    here_ = fs::current_path();
  }
  void TearDown() override { setenv("PATH", saved_.c_str(), 1); }

  std::string Locate(const std::string& path) {
    setenv("PATH", path.c_str(), 1);
    LocateDirectory();
    return DirectoryPath.text;
  }

  void Place(const std::string& dir) {
    fs::create_directories(dir);
    fake::WriteFile(dir + "/PHONE.LST", "x\r\n");
  }

  std::string saved_;
  std::string here_;
};

TEST_F(LocateDirectoryTest, TheCurrentDirectoryComesFirst) {
  Place(here_ + "/a");
  fake::WriteFile("PHONE.LST", "");
  EXPECT_EQ(Locate(here_ + "/a"), "PHONE.LST");
}

TEST_F(LocateDirectoryTest, PathEntriesAreTriedFromLeftToRight) {
  Place(here_ + "/b");
  Place(here_ + "/c");
  EXPECT_EQ(Locate(here_ + "/a:" + here_ + "/b:" + here_ + "/c"), here_ + "/b/PHONE.LST");
  // An entry ending in the separator takes no second one.
  EXPECT_EQ(Locate(here_ + "/c/"), here_ + "/c/PHONE.LST");
  // Empty entries are the current directory, already tried; relative entries stand as they are.
  EXPECT_EQ(Locate("::b:"), "b/PHONE.LST");
  EXPECT_EQ(Locate(""), "PHONE.LST");
}

TEST_F(LocateDirectoryTest, NotFoundMeansTheBareName) {
  EXPECT_EQ(Locate(here_ + "/a:" + here_ + "/b"), "PHONE.LST");
  unsetenv("PATH");
  LocateDirectory();
  EXPECT_STREQ(DirectoryPath.text, "PHONE.LST");
}

TEST_F(LocateDirectoryTest, DirectoriesAndOverlongEntriesArePassedOver) {
  fs::create_directories("PHONE.LST");
  fs::create_directories("d/PHONE.LST");
  Place(here_ + "/e");
  const std::string overlong(FilePath::Capacity, 'x');
  EXPECT_EQ(Locate("d:" + overlong + ":" + here_ + "/e"), here_ + "/e/PHONE.LST");
}

// The deepest directory the system can name, in folders of at most 200 characters.
TEST_F(LocateDirectoryTest, APathAsLongAsTheSystemTakesIsFound) {
  std::string deep = here_;
  const size_t length = FilePath::Capacity - std::string("/PHONE.LST").size();
  while (deep.size() < length) deep += "/" + std::string(std::min<size_t>(200, length - deep.size() - 1), 'd');
  Place(deep);
  EXPECT_EQ(Locate(deep), deep + "/PHONE.LST");
}

TEST_F(LocateDirectoryTest, AReadOnlyFileCounts) {
  Place("r");
  fs::permissions("r/PHONE.LST", fs::perms::owner_read);
  EXPECT_EQ(Locate("r"), "r/PHONE.LST");
}

// A replace on DOS cut short leaves PHONE.$$$ alone. The first folder in search order that holds the
// file or its backup is the one, and a backup there is put back; a node's own backup in the current
// directory counts only when no folder of PATH holds either; --directory is the only folder then.
TEST_F(LocateDirectoryTest, ABackupCountsWhereTheSearchReachesIt) {
  const std::string PutBack = ": put back from its backup, which a replace cut short had left\n";
  struct Case {
    const char* what;
    std::vector<std::string> files;
    const char* directory;  // the file --directory names, or nullptr
    std::string found;
    std::vector<std::string> after;
    std::string messages;
  } cases[] = {
      {"the first folder of PATH holds the backup alone", {"a/PHONE.$$$", "b/PHONE.LST"}, nullptr, "a/PHONE.LST",
       {"a/PHONE.LST", "b/PHONE.LST"}, "a/PHONE.LST" + PutBack},
      {"the node's own backup is passed over", {"PHONE.$$$", "b/PHONE.LST"}, nullptr, "b/PHONE.LST",
       {"PHONE.$$$", "b/PHONE.LST"}, ""},
      {"and counts where PATH holds neither", {"PHONE.$$$"}, nullptr, "PHONE.LST", {"PHONE.LST"}, "PHONE.LST" + PutBack},
      {"the current directory's file comes first", {"PHONE.LST", "a/PHONE.$$$"}, nullptr, "PHONE.LST",
       {"PHONE.LST", "a/PHONE.$$$"}, ""},
      {"a backup beside the file is no one's", {"a/PHONE.LST", "a/PHONE.$$$"}, nullptr, "a/PHONE.LST",
       {"a/PHONE.$$$", "a/PHONE.LST"}, ""},
      {"--directory with its backup", {"PHONE.$$$", "b/PHONE.LST", "a/PHONE.$$$"}, "a/PHONE.LST", "a/PHONE.LST",
       {"PHONE.$$$", "a/PHONE.LST", "b/PHONE.LST"}, "a/PHONE.LST" + PutBack},
      {"--directory alone counts", {"PHONE.$$$", "b/PHONE.$$$"}, "a/PHONE.LST", "a/PHONE.LST", {"PHONE.$$$", "b/PHONE.$$$"}, ""},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fs::create_directories("a");
    fs::create_directories("b");
    for (const std::string& file : c.files) fake::WriteFile(file, c.what);
    DirectoryArgument = FilePath(c.directory ? c.directory : "");
    EXPECT_EQ(Locate("a:b"), c.found) << c.what;
    std::vector<std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator("."))
      if (entry.is_regular_file()) after.push_back(entry.path().lexically_relative("."));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after) << c.what;
    EXPECT_EQ(fake::TheConsole.messages, c.messages) << c.what;
    if (fs::exists(c.found)) {
      EXPECT_EQ(fake::ReadFile(c.found), c.what) << c.what << ": the file's bytes";
    }
  }
  DirectoryArgument = FilePath();
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    Settings = CallSettings{1, 9600, 30, false, false};
    ASSERT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
  }
  void TearDown() override { ClosePort(); }
};

TEST_F(MenuTest, EachPassRedrawsFromAClearedScreen) {
  fake::TheCaller.Type("9\r");
  MainMenu();
  EXPECT_EQ(fake::TheConsole.clears, 1);
  std::string once = fake::TheCaller.sent;
  EXPECT_EQ(once.substr(0, 4), "^J\r\n");
  EXPECT_EQ(once.substr(once.size() - 32), "          Your choice (1-7): 9\r\n");
  EXPECT_EQ(std::count(once.begin(), once.end(), '\n'), 17);
}

TEST_F(MenuTest, ALostCarrierEndsTheMenu) {
  fake::TheCaller.carrierUntilMs = 0;
  MainMenu();
  EXPECT_EQ(fake::TheConsole.clears, 1);
}

}  // namespace
