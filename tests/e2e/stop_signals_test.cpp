// Linux only: the stop signals a board sends (SIGTERM, SIGHUP, SIGINT) end the door from its main
// thread at once, wherever it waits: asleep at the menu's prompt, or writing a long listing
// to a caller who has stopped reading, whose unsent rest is dropped rather than waited for. A delete
// cut short by one is the work file's test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/door_under_test.h"
#include "tests/support/nodes_support.h"
#include "tests/support/strace_faults.h"

namespace {

using e2e::Door;

constexpr std::pair<int, int> Signals[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 255}};
// The door ends within milliseconds; the bound lies well below the waits it must not sit out (the
// line's 5 seconds, the prompt's 30), and leaves room for the thread sanitizer, whose own thread may
// take a process's signal and pass it on only about a second later.
constexpr int EndsWithinMs = 2500;

// The receiver thread never takes one: the stop signals are blocked in it from its start.
TEST(StopSignals, OnlyTheMainThreadTakesThem) {
#ifdef PHONEDOOR_THREAD_SANITIZER
  GTEST_SKIP() << "the thread sanitizer's run time has a thread of its own in the door";
#endif
  Door door;
  ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
  int others = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(door.Pid()) + "/task")) {
    if (task.path().filename() == std::to_string(door.Pid())) continue;
    others++;
    std::ifstream status(task.path() / "status");
    unsigned long long blocked = 0;
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("SigBlk:")) blocked = std::stoull(line.substr(7), nullptr, 16);
    for (auto [signal, status] : Signals) EXPECT_TRUE(blocked & (1ULL << (signal - 1))) << task.path() << ", " << signal;
  }
  EXPECT_EQ(others, 1) << "the receiver thread";
  kill(door.Pid(), SIGTERM);
  EXPECT_EQ(door.Finish(EndsWithinMs), 143);
}

TEST(StopSignals, EndTheDoorAtOnceAtAPrompt) {
  for (auto [signal, status] : Signals) {
    Door door;
    ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(door.Pid(), signal);
    EXPECT_EQ(door.Finish(EndsWithinMs), status) << signal;
  }
}

TEST(StopSignals, EndTheDoorAtOnceWhileACallerWhoStopsReadingHoldsALongWrite) {
  std::string directory;
  for (int i = 0; i < 600; i++) directory += nodes::Stored("BOARD " + std::to_string(i)) + "\r\n";
  std::string keys = "3\r";
  for (int page = 1; page < 40; page++) keys += "y\r";
  for (auto [signal, status] : Signals) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // A small buffer, so that a few pages fill it.
    int size = 4096;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    e2e::Options options;
    options.files["PHONE.LST"] = directory;
    options.callerOnSocket = false;
    options.ownLine = ends[1];
    options.environment = {"PHONEDOOR_COM1=fd:3"};
    Door door(options);
    ASSERT_EQ(write(ends[0], keys.data(), keys.size()), ssize_t(keys.size()));
    // The door fills the line within milliseconds and then waits for the caller to take some.
    int unread = 0, before = -1;
    for (int tries = 0; tries < 100 && (unread == 0 || unread != before); tries++) {
      before = unread;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ioctl(ends[0], FIONREAD, &unread);
    }
    ASSERT_GT(unread, 0) << signal << ": the door sent nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(door.Pid(), signal);
    EXPECT_EQ(door.Finish(EndsWithinMs), status) << signal << ": the door waited for its line";
    close(ends[0]);
    close(ends[1]);
  }
}

// A system that refuses the bell (an eventfd) leaves nothing to wake a prompt: it looks at the line
// as a PC does, so that keys are still taken and a stop signal still ends the door.
TEST(StopSignals, WithoutTheBellPromptsStillTakeKeysAndSignals) {
  if (std::string why = strace::Unusable(); !why.empty()) GTEST_SKIP() << why;
  e2e::Options options;
  options.runUnder = {strace::Program, "-f", "-o", "/dev/null", "-e", "trace=eventfd2", "-e", "inject=eventfd2:error=EMFILE"};
  Door door(options);
  ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  door.Type(nodes::DeleteKeys("nobody"));
  ASSERT_TRUE(nodes::WaitForMenu(door, 2, 1000)) << "the keys were not taken";
  // The door is strace's child.
  std::ifstream children("/proc/" + std::to_string(door.Pid()) + "/task/" + std::to_string(door.Pid()) + "/children");
  pid_t program = 0;
  ASSERT_TRUE(children >> program);
  kill(program, SIGTERM);
  EXPECT_EQ(door.Finish(EndsWithinMs), 143);
}

}  // namespace
