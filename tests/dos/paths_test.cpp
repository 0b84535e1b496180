// DOS's path rules (built here for Linux): the PATH entries, the candidates made of them, and a
// path's folder part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

std::vector<std::string> Candidates(const std::string& path) {
  std::vector<std::string> candidates;
  uint16_t size = static_cast<uint16_t>(path.size());
  for (uint16_t next = 0, start, length; platform::NextPathEntry(path.data(), size, &next, &start, &length);) {
    char joined[80];
    platform::JoinPath(path.data() + start, length, "PHONE.LST", joined, sizeof joined);
    candidates.push_back(joined);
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

}  // namespace
