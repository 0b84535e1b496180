// The door's command line as boards use it: the drop file's path with the board's own arguments
// around it, --directory for the shared PHONE.LST, --help and --version, what is passed over, and the
// set-up mistakes that end the door before the caller sees anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
  EXPECT_EQ(door.LeaveAtMenu(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(false) + "7\r\n");
  // Node numbers and handles are passed over without a word.
  EXPECT_EQ(door.errors, "");
}

// The shared folder, or a PHONE.LST in it that no add has made yet: the add makes it there.
TEST_P(CommandLineTest, DirectoryNamesTheSharedPhoneList) {
  const std::string added = "NIGHT OWL BBS         *   555-1234  2400   24 HRS 7 DAYS             TNET\r\n";
  for (bool made : {true, false}) {
    BoardFolder shared(GetParam());
    Options options;
    shared.Write(options, made ? "PHONE.LST" : "README", made ? "FIRST\r\n" : "");
    options.arguments = {"--directory", made ? shared.Path() : shared.Path("PHONE.LST")};
    Door door(GetParam(), options);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << made;
    door.Type("1\rNight Owl BBS\ry\r555-1234\r2400\r24 hrs 7 days\rtnet\ry\r7\r");
    EXPECT_EQ(door.Finish(), 0) << made;
    EXPECT_EQ(shared.Read(door, "PHONE.LST"), (made ? "FIRST\r\n" : "") + added) << made;
    EXPECT_FALSE(door.Exists("PHONE.LST")) << made;
    if (made) {
      EXPECT_EQ(door.errors, "");
    }
  }
}

TEST_P(CommandLineTest, DirectoryTakesItsValueAfterAnEqualsSignAndThePhoneListItself) {
  BoardFolder shared(GetParam());
  for (const std::string& argument : {"--directory=" + shared.Path(), "--directory=" + shared.Path("PHONE.LST")}) {
    Options options;
    shared.Write(options, "PHONE.LST", "SHARED BOARD\r\n");
    options.files["PHONE.LST"] = "THE NODE'S OWN\r\n";
    options.arguments = {argument};
    Door door(GetParam(), options);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << argument;
    door.Type("3\r");
    ASSERT_TRUE(door.WaitFor("(M)enu or (E)xit? ")) << argument;
    door.Type("E\r");
    EXPECT_EQ(door.Finish(), 0) << argument;
    EXPECT_NE(door.received.find("SHARED BOARD"), std::string::npos) << argument;
    EXPECT_EQ(door.received.find("THE NODE'S OWN"), std::string::npos) << argument;
    EXPECT_EQ(door.errors, "") << argument;
  }
}

// A folder whose path, with PHONE.LST after it, is longer than the system takes, though it is not
// itself: Linux: the board's folder and "/." steps up to 4090 characters; DOS: eight folders of eight
// letters (C:\AAAAAAAA\...\HHHHHHHH, 74 characters), which the door's files make.
std::string FolderTooDeepForPhoneList(Program program, const BoardFolder& board, Options& options) {
  if (program == Program::Linux) {
    std::string folder = board.Path();
    while (folder.size() < 4090) folder += "/.";
    return folder;
  }
  std::string folder = "C:", inNode;
  for (char letter = 'A'; letter <= 'H'; letter++) {
    folder += "\\" + std::string(8, letter);
    inNode += std::string(8, letter) + "/";
  }
  options.files[inNode + "X"] = "";
  return folder;
}

// Each leaves a DOOR.SYS of an earlier call in the current directory, which the door must not take.
TEST_P(CommandLineTest, SetUpMistakesEndTheDoorBeforeTheCallerSeesAnything) {
  BoardFolder board(GetParam());
  Options deep;
  const std::string tooDeep = FolderTooDeepForPhoneList(GetParam(), board, deep);
  const std::string longest = GetParam() == Program::Linux ? "/" + std::string(4095, 'D') : "C:\\" + std::string(77, 'D');
  const std::string missingList = board.Path(GetParam() == Program::Dos ? "NOSUCH\\PHONE.LST" : "NOSUCH/PHONE.LST");
  const std::string missing = board.Path("NOSUCH"), mistyped = board.Path("DORR.SYS"), noEnding = board.Path("DROPFILE");
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> errors;
    std::map<std::string, std::string> files = {};
    std::string missing = "";  // the file whose absence the line after a report names
  };
  std::vector<Case> cases = {
      {"--directory of nothing there", {"--directory", missing}, 1, {"--directory: no folder nor file at " + missing}},
      {"--directory= of nothing there", {"--directory=" + missing}, 1, {"--directory: no folder nor file at " + missing}},
      {"--directory of a PHONE.LST in a folder not there", {"--directory", missingList}, 1,
       {"--directory: no folder nor file at " + missingList}},
      // Taken as the directory, the drop file would have the caller's entry appended to it.
      {"--directory of the node's drop file", {"--directory", board.Path("DOOR.SYS")}, 1,
       {"--directory: rename it PHONE.LST, or give its folder: " + board.Path("DOOR.SYS")}},
      {"--directory= of nothing", {"1", "--directory="}, 1, {"--directory needs a value"}},
      {"--directory with nothing after it", {"DOOR.SYS", "--directory"}, 1, {"--directory needs a value"}},
      {"--directory of a folder too deep for PHONE.LST", {"--directory", tooDeep}, 1,
       {("--directory: too long a path: " + tooDeep).substr(0, 511)}, deep.files},
      {"a mistyped drop file", {"1", mistyped, "3"}, 2,
       {"Cannot open the drop file " + mistyped, "Runtime error 002 at ReadDropFile."}, {}, mistyped},
      {"a mistyped drop file that only ends in .SYS", {"DOOR1.SYS"}, 2,
       {"Cannot open the drop file DOOR1.SYS", "Runtime error 002 at ReadDropFile."}, {}, "DOOR1.SYS"},
      {"a mistyped drop file in a folder", {noEnding}, 2,
       {"Cannot open the drop file " + noEnding, "Runtime error 002 at ReadDropFile."}, {}, noEnding},
      {"a drop file longer than any path", {longest}, 1, {("Drop file: too long a path: " + longest).substr(0, 511)}},
      {"--node with nothing after it", {"--node"}, 1, {"--node needs a value"}},
      {"--node 0", {"--node", "0"}, 1, {"--node: not a node number: 0"}},
      {"--node past 65535", {"--node=65536"}, 1, {"--node: not a node number: 65536"}},
      {"--node far past 65535", {"--node=99999999999"}, 1, {"--node: not a node number: 99999999999"}},
      {"--node with a sign", {"--node", "+2"}, 1, {"--node: not a node number: +2"}},
      {"--node with a letter after", {"--node", "2a"}, 1, {"--node: not a node number: 2a"}},
  };
  // Only Linux passes an empty word.
  if (GetParam() == Program::Linux) cases.push_back({"--directory of an empty word", {"--directory", ""}, 1, {"--directory needs a value"}});

  for (const Case& c : cases) {
    Options options;
    options.arguments = c.arguments;
    options.files = c.files;
    // The board's folder is there; only the names in it are mistyped.
    board.Write(options, "NODE1.LOG", "");
    board.Write(options, "DOOR.SYS", "COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n");
    Door door(GetParam(), options);
    EXPECT_EQ(door.Finish(), c.status) << c.what;
    EXPECT_EQ(door.received, "") << c.what;
    EXPECT_EQ(door.local, "") << c.what;
    std::string errors;
    for (const std::string& line : c.errors) errors += door.Message(line);
    if (!c.missing.empty()) errors += door.FailureNote(c.missing, "No such file or directory");
    EXPECT_EQ(door.errors, errors) << c.what;
  }
}

TEST_P(CommandLineTest, AnswersAndArgumentsPassedOver) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool callRuns;
    std::string answer, error;  // the first line of each, without its line end
  };
  // A folder in the node directory, written as a path, and a switch as this system writes one.
  const bool dos = GetParam() == Program::Dos;
  const std::string folder = dos ? "C:\\NODE" : "./NODE", unknownSwitch = dos ? "/N" : "-n";
  std::vector<Case> cases = {
      {"--version", {"--version"}, false, "phonedoor " PHONEDOOR_VERSION, ""},
      {"--help after a node number", {"2", "--help"}, false,
       "Usage: phonedoor [DROPFILE] [--directory PATH] [--node N] [--line LINE] ...", ""},
      {"an unknown option", {"--nodes=3"}, true, "", "Argument --nodes=3: not an existing drop file nor an option; passed over"},
      {"a switch of this system's kind", {unknownSwitch}, true, "",
       "Argument " + unknownSwitch + ": not an existing drop file nor an option; passed over"},
      {"a folder", {folder}, true, "", "Argument " + folder + ": not an existing drop file nor an option; passed over"},
      {"a bare word", {"node1"}, true, "", "Argument node1: not an existing drop file nor an option; passed over"},
      // The sysop's console would obey the sequence: it is shown escaped.
      {"a word holding a terminal sequence", {"x\x1b[2J"}, true, "",
       "Argument x\x1b[2J: not an existing drop file nor an option; passed over"},
  };
  // Just longer than the door keeps of a word (a switch and the longest path, 4,108 bytes with the
  // NUL): its ending is judged by what is kept, never read past it. Only Linux passes a word that long.
  const std::string endless(4112, 'W');
  if (!dos) cases.push_back({"a word longer than any path", {endless}, true, "", ("Argument " + endless).substr(0, 511)});
  for (const Case& c : cases) {
    Options options;
    options.arguments = c.arguments;
    options.files["NODE/X"] = "";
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
      std::string answer = c.answer + (dos ? "\r\n" : "\n");
      EXPECT_EQ(door.local.substr(0, answer.size()), answer) << c.what;
    }
    EXPECT_EQ(door.errors, c.error.empty() ? "" : door.Message(c.error)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLineTest, e2e::BothPrograms, e2e::ProgramName);

}  // namespace
