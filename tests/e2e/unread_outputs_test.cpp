// The outputs the board hands the door besides the caller's line (standard output's echo, standard
// error, a --log FIFO) may be ones nobody reads: a pipe the board reads only after the door ends, a
// FIFO whose reader stalls. None of them holds the call or the lock: what they do not take is dropped,
// and they are used again once they take, with a line saying how much was lost. Filled to the brim
// before the door starts, they would stop any write that waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/door_under_test.h"
#include "tests/support/filler_lines.h"
#include "tests/support/line_helpers.h"
#include "tests/support/nodes_support.h"
#include "tests/support/strace_faults.h"

namespace {

using e2e::Door;
using e2e::Options;

// A listing of every entry of a directory of count entries, going on after each full page, then the
// answer at its end.
std::string ListingKeys(int count, const std::string& atTheEnd) {
  std::string keys = "3\r";
  for (int page = 0; page < count / 15; page++) keys += "y\r";
  return keys + atTheEnd;
}

// A FIFO in a folder of its own with a reader that never reads, full.
class StalledFifo {
 public:
  StalledFifo() : folder_(lines::TempDirectory("phonedoor-fifo")) {
    EXPECT_EQ(mkfifo(Path().c_str(), 0600), 0);
    reader_ = open(Path().c_str(), O_RDONLY | O_NONBLOCK);
    int writer = open(Path().c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_GT(lines::Fill(writer, 4096), 0u);
    close(writer);
  }
  ~StalledFifo() {
    close(reader_);
    std::filesystem::remove_all(folder_);
  }
  std::string Path() const { return folder_ + "/door.log"; }

 private:
  std::string folder_;
  int reader_ = -1;
};

// The listing's 67 pages, 130 KB of echo, go to the caller whole while standard output is a pipe
// nobody reads. Once the board reads it, the echo goes on there, the gap marked with its size.
TEST(UnreadOutputs, StandardOutputThatNobodyReadsHoldsNoListing) {
  const int entries = 1000;
  Options options;
  options.files["PHONE.LST"] = filler::BoardEntries(entries);
  const std::string keys = ListingKeys(entries, "e\r");
  Door reference(options);
  reference.Type(keys);
  ASSERT_EQ(reference.Finish(60000), 0);

  int echo[2];
  ASSERT_EQ(pipe(echo), 0);
  Door door(e2e::StartLinux([out = echo[1]] { dup2(out, STDOUT_FILENO); }), options);
  close(echo[1]);
  // Three quarters of the listing while the pipe is full, then the board reads it.
  const size_t turn = keys.size() * 3 / 4;
  door.Type(keys.substr(0, turn));
  ASSERT_TRUE(door.WaitFor("BOARD 734 ", 20000)) << "the echo holds the listing";
  std::string echoed;
  std::thread board([&] { lines::ReadRest(echo[0], echoed, 2000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  door.Type(keys.substr(turn));
  EXPECT_EQ(door.Finish(20000), 0);
  board.join();
  close(echo[0]);
  EXPECT_EQ(door.received, reference.received);

  std::smatch gap;
  ASSERT_TRUE(std::regex_search(echoed, gap, std::regex("\r\n\\[phonedoor: (\\d+) bytes not shown here\\]\r\n")));
  const size_t before = static_cast<size_t>(gap.position(0)), dropped = std::stoul(gap[1]);
  const std::string after = echoed.substr(before + gap.length(0));
  EXPECT_EQ(echoed.substr(0, before), reference.local.substr(0, before));
  EXPECT_EQ(before + dropped + after.size(), reference.local.size());
  EXPECT_EQ(after, reference.local.substr(reference.local.size() - after.size()));
}

// A caller who stops reading, with the messages' way full as well: the timeout line finds no room,
// and the door still ends as the caller asked, within the idle limit.
TEST(UnreadOutputs, FullMessagesAndAStalledCallerHoldNothing) {
  for (bool toLog : {false, true}) {
    StalledFifo fifo;
    int errors[2], line[2];
    ASSERT_EQ(pipe(errors), 0);
    ASSERT_GT(lines::Fill(errors[1], 4096), 0u);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
    ASSERT_GT(lines::Fill(line[1], 4096), 0u);
    Options options;
    options.files["PHONE.LST"] = filler::BoardEntries(300);
    options.callerOnSocket = false;
    options.ownLine = line[1];
    options.environment = {"PHONEDOOR_COM1=fd:3"};
    if (toLog) options.arguments = {"--log", fifo.Path()};
    const long long start = lines::NowMs();
    Door door(e2e::StartLinux([out = errors[1]] { dup2(out, STDERR_FILENO); }), options);
    const std::string keys = ListingKeys(300, "e\r");
    ASSERT_EQ(write(line[0], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    EXPECT_EQ(door.Finish(40000), 0) << (toLog ? "the log" : "standard error") << " held the door";
    EXPECT_LE(lines::NowMs() - start, 35000) << toLog;
    for (int fd : {errors[0], errors[1], line[0], line[1]}) close(fd);
  }
}

// A run-time error under the lock whose report finds the log full: the door ends at once, and another
// node may lock the folder as soon as it has.
TEST(UnreadOutputs, AFullLogHoldsNeitherARunTimeErrorNorTheLock) {
  if (std::string why = strace::Unusable(); !why.empty()) GTEST_SKIP() << why;
  StalledFifo fifo;
  nodes::SharedFolder shared("");
  Options options = shared.Node();
  options.arguments = {"--log", fifo.Path()};
  options.runUnder = strace::Failing(shared.PhoneListPath(), "write", "error=ENOSPC:when=1");
  Door door(options);
  ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
  door.Type(nodes::AddKeys("NIGHT OWL") + nodes::Confirm);
  EXPECT_EQ(door.Finish(15000), 101);
  nodes::HeldLock other(shared.LockPath());
  EXPECT_TRUE(other.Held());
}

// Each stall of a caller who stops reading twice leaves one timeout line in the log, and one line
// with the count of the others once the line takes again or the call ends.
TEST(UnreadOutputs, EachStallLogsOneTimeoutLineAndItsCount) {
  const std::string folder = lines::TempDirectory("phonedoor-log"), log = folder + "/door.log";
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  Options options;
  options.files["PHONE.LST"] = filler::BoardEntries(300);
  options.callerOnSocket = false;
  options.ownLine = line[1];
  options.environment = {"PHONEDOOR_COM1=fd:3"};
  options.arguments = {"--log", log};
  Door door(options);
  for (const char* end : {"m\r", "e\r"}) {
    std::string seen;
    lines::ReadRest(line[0], seen, 500);
    ASSERT_GT(lines::Fill(line[1], 4096), 0u);
    const std::string keys = ListingKeys(300, end);
    ASSERT_EQ(write(line[0], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    std::this_thread::sleep_for(std::chrono::seconds(7));
  }
  std::string rest;
  lines::ReadRest(line[0], rest, 500);
  EXPECT_EQ(door.Finish(10000), 0);
  for (int fd : line) close(fd);
  const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[\d+\] )";
  const std::string stall = stamp + "< TIMEOUT >\n" + stamp + "phonedoor: the message above came \\d+ more times\n";
  // Between the call's own records of its start and its end.
  const std::string start = stamp + "call start: .*\n", end = stamp + "call end: .*\n";
  const std::string written = lines::ReadWholeFile(log);
  EXPECT_TRUE(std::regex_match(written, std::regex(start + stall + stall + end))) << written.substr(0, 2000);
  std::filesystem::remove_all(folder);
}

}  // namespace
