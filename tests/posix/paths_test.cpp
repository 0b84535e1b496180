// The walk along PATH in windows of the value: entries cut by a window's end are read again from
// their start, and an entry longer than a window is passed over as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/path_entries.h"

namespace {

using Entries = std::vector<std::string>;

TEST(PathWalkTest, EntriesAcrossWindowEdges) {
  struct Case {
    std::string path;
    Entries entries;
  } cases[] = {
      {"/a:/bb:/ccc", {"/a", "/bb", "/ccc"}},
      // Seven bytes fit a window of eight with their NUL; eight do not.
      {"1234567:12345678:7654321", {"1234567", "<long>", "7654321"}},
      // Longer than several windows, with a separator just past a window's end.
      {std::string(16, 'x') + ":/d:" + std::string(20, 'y') + ":", {"<long>", "/d", "<long>"}},
      {std::string(8, 'x'), {"<long>"}},
      // Empty entries name the current directory, which is tried before PATH.
      {":::::::::/e::::::::/f:", {"/e", "/f"}},
      {"::::::::::", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(paths::Entries(c.path, 8), c.entries) << c.path;
}

TEST(PathWalkTest, TheWholeOfALongPathIsWalked) {
  std::string path;
  for (int i = 0; i < 2000; i++) path += "/usr/local/nowhere:";
  path += "/srv/board";
  Entries entries = paths::Entries(path, 4096);
  ASSERT_EQ(entries.size(), 2001u);
  EXPECT_EQ(entries.back(), "/srv/board");
}

}  // namespace
