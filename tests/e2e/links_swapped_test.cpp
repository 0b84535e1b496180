// Another user swaps links in and out of the shared folder, as fast as it can, while root's nodes add
// and delete there: whatever the timing, no node follows one of them or makes anything through one.
// Linux only, and played by root, the one user that can be another.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/nodes_support.h"
#include "tests/support/other_users.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;

// A child of its own as nobody, until the test ends on any way out: each shared name becomes a link
// of nobody's to one of root's files, and then something of its own again (a file, or nothing).
class Swapper {
 public:
  Swapper(const std::string& folder, const others::Victims& victims) : pid_(fork()) {
    if (pid_ == 0) Swap(folder, victims.Existing(), victims.Unmade());
  }
  ~Swapper() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;
  bool Started() const { return pid_ > 0; }

 private:
  [[noreturn]] static void Swap(const std::string& folder, const std::string& existing, const std::string& unmade);
  pid_t pid_;
};

void Swapper::Swap(const std::string& folder, const std::string& existing, const std::string& unmade) {
  if (chdir(folder.c_str()) != 0 || setgid(others::Nobody) != 0 || setuid(others::Nobody) != 0) _exit(1);
  const char line[] = "SWAPPED\r\n";
  for (unsigned round = 0;; round++) {
    const char* target = round % 2 ? existing.c_str() : unmade.c_str();
    for (const char* name : {"PHONE.LST", "PHONE.LCK", "TEMP.lst"}) {
      unlink(".swap");
      if (symlink(target, ".swap") == 0) rename(".swap", name);
    }
    int own = open(".own", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (own >= 0 && write(own, line, sizeof line - 1) == sizeof line - 1) rename(".own", "PHONE.LST");
    if (own >= 0) close(own);
    unlink("PHONE.LCK");
  }
}

TEST(LinksSwappedTest, NoNodeFollowsALinkSwappedInWhileItAddsAndDeletes) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can play another user";
  others::Victims victims;
  nodes::SharedFolder shared(expect::Lines({nodes::Stored("ALPHA")}));
  fs::permissions(shared.Path(), fs::perms::all);
  Swapper swapper(shared.Path(), victims);
  ASSERT_TRUE(swapper.Started());
  int calls = 0, refused = 0;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       std::chrono::steady_clock::now() < until;) {
    Door first(shared.Node()), second(shared.Node());
    for (Door* door : {&first, &second}) {
      ASSERT_TRUE(door->WaitFor(nodes::MenuPrompt));
      door->Type(nodes::AddKeys("CHARLIE") + nodes::Confirm + nodes::DeleteKeys("SWAPPED") + nodes::DeleteKeys("ALPHA") +
                 "7\r");
    }
    for (Door* door : {&first, &second}) {
      int status = door->Finish(20000);
      // Every way it ends is the door's own: done, or refused with the run-time report.
      EXPECT_TRUE(status >= 0 && status < 128) << status << "\n" << door->errors;
      refused += status != 0;
      calls++;
    }
    ASSERT_TRUE(victims.Untouched()) << "after " << calls << " calls";
  }
  EXPECT_TRUE(victims.Untouched());
  std::printf("links swapped: %d calls, %d refused\n", calls, refused);
}

}  // namespace
