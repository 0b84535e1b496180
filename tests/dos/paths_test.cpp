// DOS's path rules (built here for Linux): the PATH entries, the candidates made of them, a path's
// folder part, and how a word of the command line is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/path_entries.h"

namespace {

// As the DOS program makes them, at most 79 characters each; "<long>" for one that does not fit.
std::vector<std::string> Candidates(const std::string& path) {
  std::vector<std::string> candidates;
  for (const std::string& entry : paths::Entries(path, 80)) {
    char joined[80];
    uint16_t length = static_cast<uint16_t>(entry.size());
    bool fits = entry != "<long>" && platform::JoinPath(entry.data(), length, "PHONE.LST", joined, sizeof joined) < 80;
    candidates.push_back(fits ? joined : "<long>");
  }
  return candidates;
}

TEST(DosPathTest, EveryEntryGivesACandidateInOrder) {
  struct Case {
    std::string path;
    std::vector<std::string> candidates;
  } cases[] = {
      {"C:\\BBS;C:\\UTIL\\;D:", {"C:\\BBS\\PHONE.LST", "C:\\UTIL\\PHONE.LST", "D:PHONE.LST"}},
      // An empty entry is the root of the current drive; a ';' at the very end ends the list.
      {";C:\\BBS;;", {"\\PHONE.LST", "C:\\BBS\\PHONE.LST", "\\PHONE.LST"}},
      {"C:\\BBS;", {"C:\\BBS\\PHONE.LST"}},
      // Entries are used as they stand: blanks stay, and only a backslash ends a folder.
      {" C:\\BBS ;C:/UTIL/", {" C:\\BBS \\PHONE.LST", "C:/UTIL/\\PHONE.LST"}},
      {"", {}},
      // The longest entry the walk copies, a separator as a window's last byte and the empty entry
      // after it, and an entry longer than a window.
      {std::string(69, 'A') + ";" + std::string(79, 'B') + ";;" + std::string(80, 'C') + ";D:",
       {std::string(69, 'A') + "\\PHONE.LST", "<long>", "\\PHONE.LST", "<long>", "D:PHONE.LST"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Candidates(c.path), c.candidates) << c.path;
}

TEST(DosPathTest, APathThatDoesNotFitIsOnlyMeasured) {
  std::string folder(75, 'A');
  char out[80] = "untouched";
  EXPECT_EQ(platform::JoinPath(folder.data(), 75, "PHONE.LST", out, sizeof out), 85);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(platform::JoinPath(folder.data(), 69, "PHONE.LST", out, sizeof out), 79);
  EXPECT_EQ(std::string(out), folder.substr(0, 69) + "\\PHONE.LST");
}

TEST(DosPathTest, TheFolderPartEndsAtTheLastBackslashOrDrive) {
  EXPECT_EQ(platform::FolderLength("C:\\BBS\\PHONE.LST"), 7);
  EXPECT_EQ(platform::FolderLength("D:PHONE.LST"), 2);
  EXPECT_EQ(platform::FolderLength("\\PHONE.LST"), 1);
  EXPECT_EQ(platform::FolderLength("PHONE.LST"), 0);
}

// A '/' starts a switch on DOS; the door's own switches tell the two apart before this.
TEST(DosPathTest, ACommandLineWordIsASwitchOrPlainlyAPathAsDosWritesThem) {
  struct Case {
    const char* word;
    bool isSwitch, isPath;
  } cases[] = {
      {"/N", true, true},           {"-N", true, false},           {"C:DOOR.SYS", false, true},
      {"NODE1\\DOOR.SYS", false, true}, {"NODE1/DOOR.SYS", false, true}, {"DOOR.SYS", false, false},
      {"3", false, false},          {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsSwitchWord(c.word), c.isSwitch) << c.word;
    EXPECT_EQ(platform::IsPathWord(c.word), c.isPath) << c.word;
  }
}

}  // namespace
