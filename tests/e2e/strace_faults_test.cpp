// The Linux program's add and delete with a system call on PHONE.LST or TEMP.lst made to fail by
// strace: the status says whether the change was made, PHONE.LST holds the data as it was or with the
// whole change, and no TEMP.lst is left. A call cut short by a signal (EINTR) is made again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/nodes_support.h"

namespace {

using e2e::Door;
using expect::Lines;

constexpr char Strace[] = "/usr/bin/strace";

// Why strace cannot be used here, or "" when it can.
std::string StraceUnusable() {
  if (std::system((std::string(Strace) + " -o /dev/null /bin/true >/dev/null 2>&1").c_str()) == 0) return "";
  return std::string(Strace) + " cannot trace here (not installed, or ptrace is not allowed in this container)";
}

const std::string Alpha = nodes::Stored("ALPHA"), Bravo = nodes::Stored("BRAVO"), Added = nodes::Stored("CHARLIE");
// A Ctrl-Z and an old tail after the data: the add cuts them off.
const std::string Before = Lines({Alpha, Bravo}) + "\x1a" + "old tail\r\n";
const std::string Data = Lines({Alpha, Bravo});

struct Case {
  const char* operation;  // "add" or "delete"
  const char* path;       // the file whose calls are counted
  const char* calls;      // the system calls, as strace names them
  const char* error;
  const char* when;
  int status;
  bool signal = false;  // SIGTERM comes with the failure
};

const Case Cases[] = {
    {"add", "PHONE.LST", "openat", "EIO", "1", 101},
    {"add", "PHONE.LST", "openat", "EACCES", "1", 5},
    {"add", "PHONE.LST", "openat", "ENOENT", "1", 0},  // gone, then there again: opened, never emptied
    {"add", "PHONE.LST", "openat", "EINTR", "1", 0},
    {"add", "PHONE.LST", "write", "ENOSPC", "1", 101},
    {"add", "PHONE.LST", "ftruncate", "EINTR", "1", 0},
    {"add", "PHONE.LST", "ftruncate", "EIO", "1", 101},
    {"delete", "PHONE.LST", "openat", "EIO", "1", 101},
    {"delete", "PHONE.LST", "openat", "EACCES", "1+", 5},
    {"delete", "PHONE.LST", "openat", "ELOOP", "1", 5},
    {"delete", "PHONE.LST", "openat", "EINTR", "1", 0},
    {"delete", "TEMP.lst", "unlink", "EINTR", "1", 0},
    {"delete", "TEMP.lst", "openat", "ENOSPC", "1", 101},
    {"delete", "TEMP.lst", "fstat,newfstatat", "EIO", "1", 5},  // just after the file was made
    {"delete", "TEMP.lst", "write", "ENOSPC", "1", 101},
    {"delete", "TEMP.lst", "fsync", "EIO", "1", 101},
    {"delete", "TEMP.lst", "fsync", "EINTR", "1", 0},
    {"delete", "TEMP.lst", "rename", "EIO", "1", 101},
    {"delete", "TEMP.lst", "rename", "EXDEV", "1", 17},
    {"delete", "TEMP.lst", "rename", "EINTR", "1", 0},
    {"delete", "TEMP.lst", "rename", "EINTR", "1", 143, true},  // a stop signal just before the rename
};

TEST(StraceFaultsTest, EveryFailureKeepsTheDirectoryAndEveryEintrIsRetried) {
  if (std::string why = StraceUnusable(); !why.empty()) GTEST_SKIP() << why;
  for (const Case& c : Cases) {
    const bool add = std::string(c.operation) == "add";
    const std::string trace = std::string(c.operation) + ": " + c.calls + " on " + c.path + " fails with " + c.error +
                              " at " + c.when + (c.signal ? " with SIGTERM" : "");
    SCOPED_TRACE(trace);
    e2e::Options options;
    options.files["PHONE.LST"] = Before;
    // strace follows a file's descriptors only when the file is there as it starts: a work file left
    // by a crash, which the delete removes first.
    if (std::string(c.path) == "TEMP.lst") options.files["TEMP.lst"] = "left by a crash\r\n";
    std::string inject = std::string(c.calls) + ":error=" + c.error + ":when=" + c.when;
    if (c.signal) inject += ":signal=SIGTERM";
    options.runUnder = {Strace, "-f", "-o", "/dev/null", "-P", c.path, "-e", std::string("trace=") + c.calls,
                        "-e", "inject=" + inject};
    Door door(options);
    ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
    door.Type((add ? nodes::AddKeys("charlie") + nodes::Confirm : nodes::DeleteKeys("alpha")) + "7\r");
    EXPECT_EQ(door.Finish(), c.status);
    const std::string after = door.File("PHONE.LST");
    const std::string changed = add ? Lines({Alpha, Bravo, Added}) : Lines({Bravo});
    if (c.status == 0) {
      EXPECT_EQ(after, changed);
    } else {
      EXPECT_EQ(after.substr(0, after.find('\x1a')), Data);
    }
    EXPECT_FALSE(door.Exists("TEMP.lst"));
  }
}

}  // namespace
