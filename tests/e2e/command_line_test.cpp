// The door's command line as boards use it: the drop file's path with the board's own arguments
// around it, --directory for the shared PHONE.LST, --help and --version, and what is passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;
using e2e::Options;
using e2e::Program;

// A folder of the board's apart from the door's current directory, and its path as the program
// names it. Linux: a directory of its own. DOS: BOARD on the node's drive (C:\BOARD), the only host
// folder DOSBox gives the door besides its own.
class BoardFolder {
 public:
  explicit BoardFolder(Program program) : program_(program) {
    if (program_ != Program::Dos) host_ = lines::TempDirectory("phonedoor-board");
  }
  ~BoardFolder() {
    if (!host_.empty()) fs::remove_all(host_);
  }
  // The folder's path, or a file's in it, as the door is given it.
  std::string Path() const { return program_ == Program::Dos ? "C:\\BOARD" : host_; }
  std::string Path(const std::string& name) const { return Path() + (program_ == Program::Dos ? "\\" : "/") + name; }
  // Puts a file there before the door starts.
  void Write(Options& options, const std::string& name, const std::string& bytes) const {
    if (program_ == Program::Dos) options.files["BOARD/" + name] = bytes;
    else std::ofstream(host_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const Door& door, const std::string& name) const {
    if (program_ == Program::Dos) return door.File("BOARD/" + name);
    return lines::ReadWholeFile(host_ + "/" + name);
  }

 private:
  Program program_;
  std::string host_;
};

class CommandLineTest : public e2e::OnEitherProgram {};

TEST_P(CommandLineTest, TheDropFileAmongTheBoardsArguments) {
  BoardFolder board(GetParam());
  Options options;
  options.withDropFile = false;
  board.Write(options, "DOOR.SYS", "COM1:\r\n1\r\n2400\r\n30\r\nNG\r\nx\r\n");
  options.arguments = {"1", board.Path("DOOR.SYS"), "3"};
  Door door(GetParam(), options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(false) + "7\r\n");
  EXPECT_EQ(door.errors, door.Message("Argument 1: not an existing drop file nor an option; passed over") +
                             door.Message("Argument 3: not an existing drop file nor an option; passed over"));
}

TEST_P(CommandLineTest, DirectoryNamesTheSharedPhoneList) {
  BoardFolder shared(GetParam());
  Options options;
  shared.Write(options, "PHONE.LST", "FIRST\r\n");
  options.arguments = {"--directory", shared.Path()};
  Door door(GetParam(), options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("1\rNight Owl BBS\ry\r555-1234\r2400\r24 hrs 7 days\rtnet\ry\r7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(shared.Read(door, "PHONE.LST"),
            "FIRST\r\nNIGHT OWL BBS         *   555-1234  2400   24 HRS 7 DAYS             TNET\r\n");
  EXPECT_FALSE(door.Exists("PHONE.LST"));
  EXPECT_EQ(door.errors, "");
}

TEST_P(CommandLineTest, AnswersAndArgumentsPassedOver) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool callRuns;
    std::string answer, error;  // the first line of each, without its line end
  } cases[] = {
      {"--version", {"--version"}, false, "phonedoor " PHONEDOOR_VERSION, ""},
      {"--help after a node number", {"2", "--help"}, false, "Usage: phonedoor [DROPFILE] [--directory PATH]",
       "Argument 2: not an existing drop file nor an option; passed over"},
      {"an unknown option", {"--node=3"}, true, "", "Argument --node=3: not an existing drop file nor an option; passed over"},
      {"--directory of no directory", {"--directory", "/no/such/place"}, true, "",
       "Argument /no/such/place: not a directory; --directory is passed over"},
      {"--directory with nothing after it", {"--directory"}, true, "", "--directory needs the directory of PHONE.LST after it"},
  };
  for (const Case& c : cases) {
    Options options;
    options.arguments = c.arguments;
    // The answers need no drop file.
    options.withDropFile = c.callRuns;
    Door door(GetParam(), options);
    if (c.callRuns) {
      ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
      door.Type("7\r");
    }
    EXPECT_EQ(door.Finish(), 0) << c.what;
    EXPECT_EQ(door.received, c.callRuns ? e2e::StartScreen(true) + "7\r\n" : "") << c.what;
    if (!c.callRuns) {
      std::string answer = door.Message(c.answer);
      EXPECT_EQ(door.local.substr(0, answer.size()), answer) << c.what;
    }
    EXPECT_EQ(door.errors, c.error.empty() ? "" : door.Message(c.error)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLineTest, e2e::BothPrograms, e2e::ProgramName);

}  // namespace
