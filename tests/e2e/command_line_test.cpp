// The door's command line as boards use it: the drop file's path with the board's own arguments
// around it, --directory for the shared PHONE.LST, --help and --version, and what is passed over.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/door_under_test.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;
using e2e::Options;

// A directory of the board's, apart from the node directory.
class BoardDirectory {
 public:
  BoardDirectory() {
    char pattern[] = "/tmp/phonedoor-board-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~BoardDirectory() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

 private:
  std::string path_;
};

TEST(CommandLineTest, TheDropFileAmongTheBoardsArguments) {
  BoardDirectory board;
  board.Write("DOOR.SYS", "COM1:\r\n1\r\n2400\r\n30\r\nNG\r\nx\r\n");
  Options options;
  options.withDropFile = false;
  options.arguments = {"1", board.Path() + "/DOOR.SYS", "3"};
  Door door(options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(false) + "7\r\n");
  EXPECT_EQ(door.errors,
            "Argument 1: not an existing drop file nor an option; passed over\n"
            "Argument 3: not an existing drop file nor an option; passed over\n");
}

TEST(CommandLineTest, DirectoryNamesTheSharedPhoneList) {
  BoardDirectory shared;
  shared.Write("PHONE.LST", "FIRST\r\n");
  Options options;
  options.arguments = {"--directory", shared.Path()};
  Door door(options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("1\rNight Owl BBS\ry\r555-1234\r2400\r24 hrs 7 days\rtnet\ry\r7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(shared.Read("PHONE.LST"),
            "FIRST\r\nNIGHT OWL BBS         *   555-1234  2400   24 HRS 7 DAYS             TNET\r\n");
  EXPECT_FALSE(door.Exists("PHONE.LST"));
  EXPECT_EQ(door.errors, "");
}

TEST(CommandLineTest, AnswersAndArgumentsPassedOver) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool callRuns;
    std::string answer, errors;
  } cases[] = {
      {"--version", {"--version"}, false, "phonedoor 1.0.0\n", ""},
      {"--help after a node number", {"2", "--help"}, false, "Usage: phonedoor [DROPFILE] [--directory PATH]\n",
       "Argument 2: not an existing drop file nor an option; passed over\n"},
      {"an unknown option", {"--node=3"}, true, "", "Argument --node=3: not an existing drop file nor an option; passed over\n"},
      {"--directory of no directory", {"--directory", "/no/such/place"}, true, "",
       "Argument /no/such/place: not a directory; --directory is passed over\n"},
      {"--directory with nothing after it", {"--directory"}, true, "", "--directory needs the directory of PHONE.LST after it\n"},
  };
  for (const Case& c : cases) {
    Options options;
    options.arguments = c.arguments;
    // The answers need no drop file.
    options.withDropFile = c.callRuns;
    Door door(options);
    if (c.callRuns) {
      ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
      door.Type("7\r");
    }
    EXPECT_EQ(door.Finish(), 0) << c.what;
    EXPECT_EQ(door.received, c.callRuns ? e2e::StartScreen(true) + "7\r\n" : "") << c.what;
    if (!c.callRuns) {
      EXPECT_EQ(door.local.substr(0, c.answer.size()), c.answer) << c.what;
    }
    EXPECT_EQ(door.errors, c.errors) << c.what;
  }
}

}  // namespace
