// Menu choices 2 to 6 as a caller on the line sees them: listings and searches through the menu,
// deleting in the node directory and along PATH (at the end of a long one, in a deep directory),
// and the ways a delete can end early.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"
#include "tests/support/strace_faults.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;
using e2e::Options;
using expect::Board;
using expect::Lines;
using expect::Stored;

using expect::Central;
using expect::Harbour;
using expect::Owl;

Options WithDirectory(const std::string& bytes, bool ansi = true) {
  Options options;
  if (!ansi) options.doorSys = "COM1:\r\n1\r\n9600\r\n30\r\nNG\r\nNODE 1\r\n";
  options.files["PHONE.LST"] = bytes;
  return options;
}

// Sixteen boards of area 212, after each of which comes one of area 415.
std::vector<Board> SixteenBoards() {
  std::vector<Board> boards;
  for (int i = 1; i <= 16; i++) {
    boards.push_back({"BOARD " + std::to_string(i), "212-555-0000", "2400", "24 HOURS", "TANDNET"});
    boards.push_back(Harbour);
  }
  return boards;
}

std::string StoredAll(const std::vector<Board>& boards) {
  std::vector<std::string> lines;
  for (const Board& b : boards) lines.push_back(Stored(b));
  return Lines(lines);
}

std::vector<Board> Matching(const std::vector<Board>& boards, bool (*matches)(const Board&)) {
  std::vector<Board> found;
  for (const Board& b : boards)
    if (matches(b)) found.push_back(b);
  return found;
}

class ListingsTest : public e2e::OnEitherProgram {};

TEST_P(ListingsTest, ListingsAndSearchesThroughTheMenu) {
  const std::vector<Board> boards = SixteenBoards();
  const std::vector<Board> area212 = Matching(boards, [](const Board& b) { return b.phone.starts_with("212"); });
  const std::vector<Board> board1 = Matching(boards, [](const Board& b) { return b.name.starts_with("BOARD 1"); });
  for (bool ansi : {true, false}) {
    Door door(GetParam(), WithDirectory(StoredAll(boards), ansi));
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
    door.Type("3\ry\ry\rm\r" "4\r212\rn\r" "5\rtandnet\r\r" "6\rboard 1\rM\r" "7\r");
    EXPECT_EQ(door.Finish(), 0);
    const expect::Screen s{ansi};
    EXPECT_EQ(door.received,
              e2e::StartScreen(ansi) + "3\r\n" + s.Listing(boards, {"y", "y"}) + e2e::MenuScreen(ansi) + "4\r\n" +
                  s.Question(expect::AreaPrompt, "212") + s.Listing(area212, {"n"}) + e2e::MenuScreen(ansi) +
                  "5\r\n" + s.Question(expect::TypePrompt, "tandnet") + s.Listing(area212, {""}) +
                  e2e::MenuScreen(ansi) + "6\r\n" + s.Question(expect::SearchPrompt, "board 1") +
                  s.Listing(board1, {}, "M") + e2e::MenuScreen(ansi) + "7\r\n");
    if (!ansi) {
      EXPECT_EQ(door.received.find('\x1b'), std::string::npos);
    }
    EXPECT_EQ(door.local, door.received);
    EXPECT_EQ(door.errors, "");
  }
}

TEST_P(ListingsTest, NoDirectoryFileRedrawsTheMenuAtOnce) {
  Door door(GetParam());
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("3\r4\r5\r6\r7\r");
  EXPECT_EQ(door.Finish(), 0);
  std::string expected = e2e::StartScreen(true);
  for (const char* choice : {"3", "4", "5", "6"})
    expected += std::string(choice) + "\r\nNo listings available\r\n" + e2e::MenuScreen(true);
  EXPECT_EQ(door.received, expected + "7\r\n");
}

TEST_P(ListingsTest, AnythingButMAtTheEndLeavesTheDoor) {
  for (const char* key : {"e", "x", ""}) {
    Door door(GetParam(), WithDirectory(Lines({Stored(Central)})));
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
    door.Type("3\r" + std::string(key) + "\r");
    EXPECT_EQ(door.Finish(), 0) << key;
    EXPECT_EQ(door.received, e2e::StartScreen(true) + "3\r\n" + expect::Screen{true}.Listing({Central}, {}, key))
        << key;
  }
}

std::string DeleteDialogue(const std::string& typed) {
  return "2\r\n" + expect::Screen{true}.Question(expect::NamePrompt, typed) + e2e::MenuScreen(true);
}

TEST_P(ListingsTest, DeleteRewritesTheDirectoryFileWithoutTheName) {
  Door door(GetParam(), WithDirectory(Lines({Stored(Central), Stored(Owl), Stored(Central), Stored(Harbour)})));
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("2\rtandnet central\r3\rm\r7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(true) + DeleteDialogue("tandnet central") + "3\r\n" +
                               expect::Screen{true}.Listing({Owl, Harbour}) + e2e::MenuScreen(true) + "7\r\n");
  EXPECT_EQ(door.File("PHONE.LST"), Lines({Stored(Owl), Stored(Harbour)}));
  EXPECT_FALSE(door.Exists("TEMP.lst"));
}

// A delete of NIGHT OWL from the shared directory file at path, which holds it and TANDNET CENTRAL:
// the file is rewritten in its own folder, and nothing is left in the node directory.
void DeleteAlongside(e2e::Program program, const Options& options, const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  Door door(program, options);
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("2\rnight owl\r7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(true) + DeleteDialogue("night owl") + "7\r\n");
  EXPECT_EQ(door.File(path), Lines({Stored(Central)}));
  EXPECT_FALSE(door.Exists(folder + "/TEMP.lst"));
  EXPECT_FALSE(door.Exists("TEMP.lst"));
  EXPECT_FALSE(door.Exists("PHONE.LST"));
  EXPECT_EQ(door.errors, "");
}

TEST_P(ListingsTest, ADirectoryFileAlongPathIsRewrittenInItsOwnFolder) {
  Options options;
  options.files["shared/PHONE.LST"] = Lines({Stored(Central), Stored(Owl)});
  options.pathFolders = {"nowhere", "shared"};
  DeleteAlongside(GetParam(), options, "shared/PHONE.LST");
}

// Folders that hold no PHONE.LST before the one that does: on Linux well over 1,024 bytes of them;
// on DOS about 1,000 bytes, the most that DOSBox's environment takes, read in many windows.
TEST_P(ListingsTest, TheLastFolderOfALongPathIsSearched) {
  Options options;
  const int folders = GetParam() == e2e::Program::Dos ? 90 : 120;
  for (int i = 0; i < folders; i++) options.pathFolders.push_back("EMPTY" + std::to_string(i));
  options.pathFolders.push_back("SHARED");
  options.files["SHARED/PHONE.LST"] = Lines({Stored(Central), Stored(Owl)});
  DeleteAlongside(GetParam(), options, "SHARED/PHONE.LST");
}

TEST_P(ListingsTest, AHangUpWhileTheNameIsTypedDeletesNothing) {
  const std::string before = Lines({Stored(Central), Stored(Owl)});
  Door door(GetParam(), WithDirectory(before));
  ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("2\rTANDNET");
  ASSERT_TRUE(door.WaitFor(std::string(expect::NamePrompt) + "TANDNET"));
  door.HangUp();
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.File("PHONE.LST"), before);
  EXPECT_FALSE(door.Exists("TEMP.lst"));
  EXPECT_EQ(door.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ListingsTest, e2e::BothPrograms, e2e::ProgramName);

// The start-up's look for a backup along PATH writes nothing in a folder that holds none (system
// folders are on PATH too); the one backup there is put back by one rename that replaces nothing.
TEST(ListingsOnLinux, OnlyAFolderWithABackupSeesARename) {
  if (std::string why = strace::Unusable(); !why.empty()) GTEST_SKIP() << why;
  char trace[] = "/tmp/phonedoor-renames-XXXXXX";
  int fd = mkstemp(trace);
  ASSERT_GE(fd, 0);
  close(fd);
  Options options;
  options.pathFolders = {"empty1", "empty2", "shared"};
  options.files["empty1/README"] = "";
  options.files["empty2/README"] = "";
  options.files["shared/PHONE.$$$"] = Lines({Stored(Central)});
  options.runUnder = {strace::Program, "-f", "-o", trace, "-e", "trace=rename,renameat,renameat2"};
  Door door(options);
  EXPECT_EQ(door.LeaveAtMenu(), 0);
  EXPECT_EQ(door.File("shared/PHONE.LST"), Lines({Stored(Central)}));
  std::ifstream in(trace);
  std::vector<std::string> renames;
  for (std::string line; std::getline(in, line);)
    if (line.find("rename") != std::string::npos && line.find("resumed") == std::string::npos) renames.push_back(line);
  unlink(trace);
  ASSERT_EQ(renames.size(), 1u) << testing::PrintToString(renames);
  EXPECT_NE(renames[0].find("PHONE.$$$"), std::string::npos) << renames[0];
  EXPECT_NE(renames[0].find("RENAME_NOREPLACE"), std::string::npos) << renames[0];
}

// Linux only: the door runs as another user, and DOSBox does not report the read-only attribute.
// A shared directory 300 characters below the node directory: deeper than DOS could name.
TEST(ListingsOnLinux, ADeepSharedDirectoryIsFound) {
  std::string deep = "boards";
  while (deep.size() < 300) deep += "/node-shared-directory-" + std::to_string(deep.size());
  struct Case {
    const char* what;
    bool byArgument;
    std::string name;
  } cases[] = {
      {"along PATH", false, "PHONE.LST"},
      {"by --directory", true, "PHONE.LST"},
      {"along PATH, under its lower-case name", false, "phone.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    if (c.byArgument) options.arguments = {"--directory", deep};
    else options.pathFolders = {"nowhere", deep};
    options.files[deep + "/" + c.name] = Lines({Stored(Central), Stored(Owl)});
    DeleteAlongside(e2e::Program::Linux, options, deep + "/" + c.name);
  }
}

// Root writes and reads any file: the door then runs as nobody, for whom the file is read-only, or
// neither readable nor writable (the owner's alone). Neither is a missing file.
TEST(ListingsOnLinux, ADirectoryFileThatTheDoorMayNotWriteIsNotReplaced) {
  const std::string before = Lines({Stored(Central), Stored(Owl)});
  const struct Case {
    const char* what;
    fs::perms mode;
  } cases[] = {
      {"read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
      {"the owner's alone", fs::perms::owner_read | fs::perms::owner_write},
  };
  for (const Case& c : cases) {
    Options options = WithDirectory(before);
    if (geteuid() == 0) options.runAsUser = 65534;
    else if (c.mode == (fs::perms::owner_read | fs::perms::owner_write)) continue;  // the owner runs the door
    Door door(options);
    fs::permissions(door.Directory() + "/PHONE.LST", c.mode);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    door.Type("2\rnight owl\r7\r");
    EXPECT_EQ(door.Finish(), 5) << c.what;
    const char* reason = c.mode == (fs::perms::owner_read | fs::perms::owner_write) ? "Permission denied"
                                                                                : "no write permission bit: marked read-only";
    EXPECT_EQ(door.errors, door.Message("Runtime error 005 at opening PHONE.LST.") + door.FailureNote("PHONE.LST", reason))
        << c.what;
    EXPECT_EQ(door.received, e2e::StartScreen(true) + "2\r\n" + expect::Screen{true}.Question(expect::NamePrompt, "night owl"))
        << c.what;
    EXPECT_EQ(door.File("PHONE.LST"), before) << c.what;
    EXPECT_FALSE(door.Exists("TEMP.lst")) << c.what;
  }
}

}  // namespace
