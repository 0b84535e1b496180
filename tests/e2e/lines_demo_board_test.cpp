// The demo board with the system's telnet client, driven by expect: a caller's whole session.
// Linux only: the demo board starts the Linux program on a socket.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/line_helpers.h"

namespace {

namespace fs = std::filesystem;

TEST(DemoBoard, ATelnetCallerGetsTheMenuInCharacterModeAndLeaves) {
  std::string board = lines::TempDirectory("phonedoor-board");
  fs::copy_file(PHONEDOOR_SOURCE_DIR "/demo/PHONE.LST", board + "/PHONE.LST");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    // Port 0 leaves the choice of a free port to the system, so the test has to read the number
    // from the board's output.
    execl(PHONEDOOR_DEMO_BOARD, PHONEDOOR_DEMO_BOARD, "--port", "0", "--dir", board.c_str(), "--door",
          PHONEDOOR_BINARY, static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit keeps the child from running the test program's own exit
    // handlers.
    _exit(127);
  }
  // While the test held a write end, the pipe could never report end of file, even with the board
  // gone.
  close(out[1]);
  std::string said;
  ASSERT_TRUE(lines::ReadUntil(out[0], said, "\n"));
  size_t at = said.find("port ");
  ASSERT_NE(at, std::string::npos) << said;
  // Skips the five characters of "port "; atoi stops at the first non-digit, so "port 2323" gives
  // 2323.
  int port = std::atoi(said.c_str() + at + 5);

  std::string session = "expect " PHONEDOOR_SOURCE_DIR "/tests/e2e/demo_board.exp " + std::to_string(port) + " >" +
                        board + "/session.txt 2>&1";
  EXPECT_EQ(std::system(session.c_str()), 0) << session;
  EXPECT_TRUE(lines::ReadUntil(out[0], said, "node 1: the door ended with status 0\n")) << said;
  EXPECT_FALSE(fs::exists(board + "/node1"));

  // The board is stopped and reaped before its directory is removed.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  fs::remove_all(board);
}

}  // namespace
