// A caller whose end of the line takes bytes slowly or not at all, on a socket (raw and telnet) and on
// a serial device (a pseudo-terminal). The way to the caller is filled to the brim before the door
// starts, so that the door's own output meets a full line at once. A caller who never reads cannot
// hold the door: what does not fit is dropped with the timeout line, and the door ends at the idle
// limit. A caller who reads slowly loses nothing.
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
#include <sstream>
#include <thread>

#include "tests/support/door_under_test.h"

namespace {

const std::string RemoteCall = "COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n";
const std::string Timeout = "< TIMEOUT >\n";
// The idle limit of a prompt (600 polls of 50 ms) with room to spare.
constexpr int IdleEndMs = 45000;

std::string Entries(int count) {
  std::string directory;
  for (int i = 0; i < count; i++) {
    char line[80];
    std::snprintf(line, sizeof line, "%-20s%-12s%-5s%-25s%-8s\r\n", ("BOARD " + std::to_string(i)).c_str(),
                  "212-555-1234", "2400", "24 HOURS", "TANDNET");
    directory += line;
  }
  return directory;
}

// What the door sends and echoes for keys on a caller that reads everything at once.
e2e::Door& Reference(e2e::Door& door, const std::string& keys) {
  door.Type(keys);
  EXPECT_EQ(door.Finish(), 0);
  return door;
}

void SetNonBlocking(int fd, bool on) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

// Writes chunks towards the caller until the line takes no more, even after a pause in which the
// kernel may move bytes along; returns how many it wrote.
size_t Fill(int fd, size_t chunk) {
  SetNonBlocking(fd, true);
  const std::string filler(chunk, '.');
  size_t total = 0;
  for (size_t before = 1; before != total;) {
    before = total;
    for (ssize_t put; (put = write(fd, filler.data(), filler.size())) > 0;) total += static_cast<size_t>(put);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  SetNonBlocking(fd, false);
  return total;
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
    filled = Fill(doorEnd_, chunk);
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

// The door gathers a page with its prompt; the two pages of this listing are more than that, so some
// bytes of the second find no room. The caller then leaves the door waiting at "(M)enu or (E)xit? ".
TEST_P(CallerWhoStopsReading, TheDoorDropsWhatFindsNoRoomAndEndsAtTheIdleLimit) {
  const std::string directory = Entries(20), prompt = "(M)enu or (E)xit? ";
  e2e::Options options;
  options.files["PHONE.LST"] = directory;
  e2e::Door reference(options);
  std::string all = Reference(reference, "3\rY\re\r").local;
  std::string expected = all.substr(0, all.rfind(prompt) + prompt.size());

  StalledCall call(GetParam(), directory, 4096);
  ASSERT_GT(call.filled, 0u);
  call.Type("3\rY\r");
  ASSERT_EQ(call.Finish(IdleEndMs), 0) << "the door is still held";

  // Every byte was either taken, and echoed, or dropped with the timeout line; once the line was
  // full nothing more was taken.
  size_t timeouts = 0;
  for (size_t at = 0; (at = call.errors.find(Timeout, at)) != std::string::npos; at += Timeout.size()) timeouts++;
  EXPECT_EQ(call.errors.size(), timeouts * Timeout.size()) << call.errors;
  EXPECT_GT(timeouts, 0u);
  EXPECT_EQ(call.local.size() + timeouts, expected.size());
  EXPECT_EQ(call.local, expected.substr(0, call.local.size()));
}

INSTANTIATE_TEST_SUITE_P(Lines, CallerWhoStopsReading, testing::ValuesIn(Lines),
                         [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

class CallerWhoReadsSlowly : public testing::TestWithParam<Line> {};

// The caller pages through a listing of some thirty kilobytes, which queues behind the full line while
// the caller reads half a kilobyte at a time: the door keeps what the line does not take yet, and
// every byte arrives.
TEST_P(CallerWhoReadsSlowly, LosesNothing) {
  const std::string directory = Entries(200);
  std::string keys = "3\r";
  for (int page = 1; page < 14; page++) keys += "y\r";
  keys += "e\r";
  e2e::Options options;
  options.files["PHONE.LST"] = directory;
  e2e::Door reference(options);
  const std::string expected = Reference(reference, keys).received;

  StalledCall call(GetParam(), directory, 512);
  call.Type(keys);
  std::string got;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       got.size() < call.filled + expected.size() && std::chrono::steady_clock::now() < until;) {
    pollfd want = {call.Caller(), POLLIN, 0};
    char bytes[512];
    ssize_t n = poll(&want, 1, 5) > 0 ? read(call.Caller(), bytes, sizeof bytes) : 0;
    if (n > 0) got.append(bytes, static_cast<size_t>(n));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(call.Finish(5000), 0);
  EXPECT_EQ(call.errors, "");
  ASSERT_GE(got.size(), call.filled);
  EXPECT_EQ(got.substr(call.filled), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, CallerWhoReadsSlowly, testing::ValuesIn(Lines),
                         [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

}  // namespace
