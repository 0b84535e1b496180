// The directory file beyond 4 GiB, and two deletes at once on a shared file that neither may write.
// An add to a file past 4 GiB goes after its last byte, and a search finds the line there; two
// deletes whose read-write opening fails never run side by side, so that neither is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/nodes_support.h"
#include "tests/support/strace_faults.h"

namespace {

using e2e::Door;
using expect::Lines;

// The bytes of path from offset on, as many as count.
std::string ReadAt(const std::string& path, off_t offset, size_t count) {
  std::string bytes(count, '\0');
  int fd = open(path.c_str(), O_RDONLY);
  ssize_t got = fd < 0 ? -1 : pread(fd, bytes.data(), count, offset);
  if (fd >= 0) close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

off_t SizeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

TEST(LargeFileTest, AnAddPastFourGibibytesGoesAfterTheLastLineAndASearchFindsIt) {
  const std::string head = Lines({nodes::Stored("ALPHA"), nodes::Stored("BRAVO")});
  const std::string last = nodes::Stored("LAST") + "\r\n";
  e2e::Options options;
  options.doorSys = "COM1:\r\n1\r\n9600\r\n30\r\nN\r\nNODE 1\r\n";  // no ANSI, as nodes::Row shows a row
  Door door(options);
  const std::string path = door.Directory() + "/PHONE.LST";
  // The first lines, a hole of zero bytes (which the file system need not hold), and a last line
  // that ends a little beyond 4 GiB, where a 32-bit size would point into the first lines.
  const off_t lastAt = (off_t{1} << 32) + 40;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  bool made = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
              pwrite(fd, last.data(), last.size(), lastAt) == static_cast<ssize_t>(last.size());
  close(fd);
  if (!made) {
    unlink(path.c_str());
    GTEST_SKIP() << "the file system here cannot hold a file of 4 GiB";
  }
  ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
  door.Type(nodes::AddKeys("charlie") + nodes::Confirm);
  ASSERT_TRUE(nodes::WaitForMenu(door, 2, 60000)) << "the add did not end";
  const off_t end = lastAt + static_cast<off_t>(last.size());
  const std::string added = nodes::Stored("CHARLIE") + "\r\n";
  EXPECT_EQ(SizeOf(path), end + static_cast<off_t>(added.size()));
  EXPECT_EQ(ReadAt(path, 0, head.size()), head);
  EXPECT_EQ(ReadAt(path, lastAt, last.size() + added.size()), last + added);
  door.Type("6\rcharlie\r");
  // The search reads the 4 GiB of the hole as one line; in the sanitizer build that takes a minute.
  EXPECT_TRUE(door.WaitFor(nodes::Row(nodes::Stored("CHARLIE")), 240000)) << "the search did not reach the line";
  door.Type("m\r7\r");
  EXPECT_EQ(door.Finish(60000), 0);
  unlink(path.c_str());
}

// Each door's read-write opening fails (EIO, injected by strace). A delete that went on with the file
// open for reading alone would take a lock that another such delete shares, and the two would copy and
// rename side by side; neither may go on, and neither reports what it did not do.
TEST(SharedDeletesTest, TwoDeletesThatCannotOpenTheFileForWritingLoseNothing) {
  if (std::string why = strace::Unusable(); !why.empty()) GTEST_SKIP() << why;
  std::string before;
  for (int i = 0; i < 60000; i++) before += nodes::Stored(i % 3 == 0 ? "ALPHA" : i % 3 == 1 ? "BRAVO" : "OTHER") + "\r\n";
  nodes::SharedFolder shared(before);
  auto node = [&] {
    e2e::Options options = shared.Node();
    options.runUnder = strace::Failing(shared.PhoneListPath(), "openat", "error=EIO:when=1");
    return options;
  };
  Door alpha(node()), bravo(node());
  ASSERT_TRUE(alpha.WaitFor(nodes::MenuPrompt));
  ASSERT_TRUE(bravo.WaitFor(nodes::MenuPrompt));
  alpha.Type(nodes::DeleteKeys("ALPHA") + "7\r");
  bravo.Type(nodes::DeleteKeys("BRAVO") + "7\r");
  const int alphaStatus = alpha.Finish(30000), bravoStatus = bravo.Finish(30000);
  const std::string after = shared.PhoneList();
  const std::string alphaLine = nodes::Stored("ALPHA"), bravoLine = nodes::Stored("BRAVO");
  EXPECT_EQ(alphaStatus, 101) << alpha.errors;
  EXPECT_EQ(bravoStatus, 101) << bravo.errors;
  EXPECT_TRUE(after == before) << "alpha's lines " << (after.find(alphaLine) == std::string::npos ? "gone" : "there")
                               << ", bravo's " << (after.find(bravoLine) == std::string::npos ? "gone" : "there")
                               << ", " << after.size() << " bytes of " << before.size();
  EXPECT_EQ(shared.Names(), std::vector<std::string>{"PHONE.LST"});
}

}  // namespace
