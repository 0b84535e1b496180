// A caller whose end of the line takes bytes slowly or not at all, on a socket (raw and telnet) and on
// a serial device (a pseudo-terminal). A caller who never reads cannot hold the door: the way to the
// caller is filled to the brim before the door starts, what does not fit is dropped with the timeout
// line, and the door ends 30 seconds after its line last took a byte, however much it had to send. A
// caller who reads at 300 baud loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/support/door_under_test.h"
#include "tests/support/filler_lines.h"
#include "tests/support/line_helpers.h"

namespace {

const std::string RemoteCall = "COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n";
const std::string Timeout = "< TIMEOUT >\n";

// What the door sends and echoes for keys on a caller that reads everything at once.
e2e::Door& Reference(e2e::Door& door, const std::string& keys) {
  door.Type(keys);
  EXPECT_EQ(door.Finish(), 0);
  return door;
}

// A line between the door and a caller the test plays: the caller's end, a descriptor on the door's
// end for filling, and how the door is told where its end is.
struct Line {
  const char* name;
  bool serial;  // a pseudo-terminal whose slave the door opens by name; else a socket pair on fd 3
  const char* prefix;
};
void PrintTo(const Line& line, std::ostream* out) { *out << line.name; }
const Line Lines[] = {{"fd", false, "fd:"}, {"telnet", false, "telnet:"}, {"serial", true, nullptr}};

class StalledCall {
 public:
  StalledCall(const Line& line, const std::string& directory, size_t chunk) {
    int ends[2] = {-1, -1};
    if (line.serial) {
      EXPECT_EQ(openpty(&ends[0], &ends[1], nullptr, nullptr, nullptr), 0);
      termios raw;
      tcgetattr(ends[1], &raw);
      cfmakeraw(&raw);
      tcsetattr(ends[1], TCSANOW, &raw);
    } else {
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    }
    caller_ = ends[0];
    doorEnd_ = ends[1];
    filled = lines::Fill(doorEnd_, chunk);
    e2e::Options options;
    options.doorSys = RemoteCall;
    options.files["PHONE.LST"] = directory;
    options.callerOnSocket = false;
    // A pseudo-terminal is opened by name; a socket's door end becomes fd 3.
    options.environment = {"PHONEDOOR_COM1=" + (line.serial ? std::string(ttyname(doorEnd_)) : line.prefix + std::string("3"))};
    if (!line.serial) options.ownLine = doorEnd_;
    door_ = std::make_unique<e2e::Door>(options);
  }
  ~StalledCall() {
    door_.reset();
    close(caller_);
    close(doorEnd_);
  }

  void Type(const std::string& keys) { ASSERT_EQ(write(caller_, keys.data(), keys.size()), ssize_t(keys.size())); }
  int Caller() const { return caller_; }
  int Finish(int timeoutMs) {
    int status = door_->Finish(timeoutMs);
    local = door_->local;
    errors = door_->errors;
    return status;
  }

  size_t filled = 0;
  std::string local, errors;

 private:
  int caller_ = -1, doorEnd_ = -1;
  std::unique_ptr<e2e::Door> door_;
};

class CallerWhoStopsReading : public testing::TestWithParam<Line> {};

// The caller has typed the answers to every page of a listing of 40 pages, which the door could not
// send in an hour at a byte's wait each; it ends 30 seconds after its line took the last byte, which
// with the line full from the start is as it starts.
TEST_P(CallerWhoStopsReading, TheDoorEndsThirtySecondsAfterTheLastByteTaken) {
  const std::string directory = filler::BoardEntries(590);
  std::string keys = "3\r";
  for (int page = 1; page < 40; page++) keys += "y\r";
  e2e::Options options;
  options.files["PHONE.LST"] = directory;
  e2e::Door reference(options);
  const std::string all = Reference(reference, keys + "e\r").local;

  auto start = std::chrono::steady_clock::now();
  StalledCall call(GetParam(), directory, 4096);
  ASSERT_GT(call.filled, 0u);
  call.Type(keys);
  ASSERT_EQ(call.Finish(60000), 0) << "the door is still held";
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, 29500);
  EXPECT_LE(took, 35000);

  // Every byte was either taken, and echoed, or dropped with the timeout line, written once with
  // the count of the others; once the line was full nothing more was taken.
  std::smatch repeated;
  ASSERT_TRUE(std::regex_match(call.errors, repeated, std::regex(Timeout + "phonedoor: the message above came (\\d+) more times\n")))
      << call.errors.substr(0, 500);
  EXPECT_GT(std::stoul(repeated[1]), 0u);
  EXPECT_LT(call.local.size(), all.size());
  EXPECT_EQ(call.local, all.substr(0, call.local.size()));
}

INSTANTIATE_TEST_SUITE_P(Lines, CallerWhoStopsReading, testing::ValuesIn(Lines),
                         [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

class CallerWhoReadsSlowly : public testing::TestWithParam<Line> {};

// A caller on a socket of 4 KB buffers pages through a listing of some thirty kilobytes, which fills
// the line and the door's own buffer at once. It reads at 300 baud, 30 bytes a second, for twenty
// seconds, and then the rest at once: every byte arrives.
TEST_P(CallerWhoReadsSlowly, AtThreeHundredBaudLosesNothing) {
  const std::string directory = filler::BoardEntries(200);
  std::string keys = "3\r";
  for (int page = 1; page < 14; page++) keys += "y\r";
  keys += "e\r";
  e2e::Options options;
  options.files["PHONE.LST"] = directory;
  e2e::Door reference(options);
  const std::string expected = Reference(reference, keys).received;

  int ends[2] = {-1, -1};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  const int small = 4096;
  setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  options.environment = {"PHONEDOOR_COM1=" + std::string(GetParam().prefix) + "3"};
  options.callerOnSocket = false;
  options.ownLine = ends[1];
  e2e::Door door(options);
  ASSERT_EQ(write(ends[0], keys.data(), keys.size()), ssize_t(keys.size()));

  std::string got;
  auto read = [&](size_t most) {
    char bytes[4096];
    pollfd want = {ends[0], POLLIN, 0};
    ssize_t n = poll(&want, 1, 5) > 0 ? ::read(ends[0], bytes, std::min(most, sizeof bytes)) : 0;
    if (n > 0) got.append(bytes, static_cast<size_t>(n));
  };
  for (int tenth = 0; tenth < 200; tenth++) {
    read(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_LT(got.size(), 1000u) << "the reader was not slow";
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       got.size() < expected.size() && std::chrono::steady_clock::now() < until;)
    read(4096);
  EXPECT_EQ(door.Finish(5000), 0);
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(door.errors, "");
  EXPECT_EQ(got, expected);
}

const Line Sockets[] = {Lines[0], Lines[1]};
INSTANTIATE_TEST_SUITE_P(Sockets, CallerWhoReadsSlowly, testing::ValuesIn(Sockets),
                         [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

}  // namespace
