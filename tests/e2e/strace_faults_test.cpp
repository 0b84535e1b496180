// The Linux program's add and delete with a system call on PHONE.LST or TEMP.lst made to fail by
// strace: the status says whether the change was made, PHONE.LST holds the data as it was or with the
// whole change, and no TEMP.lst is left. A call cut short by a signal (EINTR) is made again.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/nodes_support.h"
#include "tests/support/strace_faults.h"

namespace {

using e2e::Door;
using expect::Lines;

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
    // A network file system: one that does not answer, and a file replaced by another machine.
    {"add", "PHONE.LST", "openat", "ENOTCONN", "1", 21},
    {"add", "PHONE.LST", "openat", "ESTALE", "1", 0},
    {"add", "PHONE.LST", "read", "ESTALE", "1", 0},
    {"add", "PHONE.LST", "read", "ESTALE", "1+", 6},
    {"delete", "PHONE.LST", "openat", "EIO", "1", 101},
    {"delete", "PHONE.LST", "openat", "EACCES", "1+", 5},
    {"delete", "PHONE.LST", "openat", "ELOOP", "1", 5},
    {"delete", "PHONE.LST", "openat", "EINTR", "1", 0},
    {"delete", "PHONE.LST", "read", "ESTALE", "1", 0},
    {"delete", "PHONE.LST", "read", "ESTALE", "1+", 6},
    {"delete", "PHONE.LST", "read", "ETIMEDOUT", "1", 21},
    {"delete", "PHONE.LST", "read", "EBADFD", "1", 21},  // a locked handle not opened again after a reconnect
    {"delete", "TEMP.lst", "unlink", "EINTR", "1", 0},
    {"delete", "TEMP.lst", "openat", "ENOSPC", "1", 101},
    {"delete", "TEMP.lst", "statx", "EIO", "1", 5},  // just after the file was made
    {"delete", "TEMP.lst", "write", "ENOSPC", "1", 101},
    {"delete", "TEMP.lst", "fsync", "EIO", "1", 101},
    {"delete", "TEMP.lst", "fsync", "EINTR", "1", 0},
    {"delete", "TEMP.lst", "rename", "EIO", "1", 101},
    {"delete", "TEMP.lst", "rename", "EXDEV", "1", 17},
    {"delete", "TEMP.lst", "rename", "EINTR", "1", 0},
    {"delete", "TEMP.lst", "rename", "EINTR", "1", 143, true},  // a stop signal just before the rename
};

// The thread sanitizer's run time holds a signal back until the program's next call that it watches,
// so that a signal at a chosen system call comes too late to tell: that case is for the other builds.
#ifdef PHONEDOOR_THREAD_SANITIZER
constexpr bool SignalsComeLate = true;
#else
constexpr bool SignalsComeLate = false;
#endif

TEST(StraceFaultsTest, EveryFailureKeepsTheDirectoryAndEveryEintrIsRetried) {
  if (std::string why = strace::Unusable(); !why.empty()) GTEST_SKIP() << why;
  for (const Case& c : Cases) {
    if (c.signal && SignalsComeLate) continue;
    const bool add = std::string(c.operation) == "add";
    const std::string trace = std::string(c.operation) + ": " + c.calls + " on " + c.path + " fails with " + c.error +
                              " at " + c.when + (c.signal ? " with SIGTERM" : "");
    SCOPED_TRACE(trace);
    e2e::Options options;
    options.files["PHONE.LST"] = Before;
    // A work file left by a crash, which the delete removes first, so that strace follows it.
    if (std::string(c.path) == "TEMP.lst") options.files["TEMP.lst"] = "left by a crash\r\n";
    std::string inject = std::string("error=") + c.error + ":when=" + c.when;
    if (c.signal) inject += ":signal=SIGTERM";
    options.runUnder = strace::Failing(c.path, c.calls, inject);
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

// At start-up, a shared folder on a mount that does not answer is the drive-not-ready report, never
// taken for no file: both where --directory names it and where the search finds it.
TEST(StraceFaultsTest, AFolderThatDoesNotAnswerAtStartUpIsErrorTwentyOne) {
  if (std::string why = strace::Unusable(); !why.empty()) GTEST_SKIP() << why;
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "--directory" : "found along PATH");
    e2e::Options options;
    options.files["shared/PHONE.LST"] = Data;
    options.pathFolders = {"shared"};
    if (named) options.arguments = {"--directory", "shared"};
    options.runUnder = strace::Failing(named ? "shared" : "shared/PHONE.LST", "newfstatat,stat,statx", "error=ENOTCONN");
    Door door(options);
    EXPECT_EQ(door.Finish(), 21);
    // strace says first where the path it follows lies.
    EXPECT_NE(door.errors.find(door.Message("Runtime error 021 at opening PHONE.LST.")), std::string::npos) << door.errors;
    EXPECT_EQ(door.File("shared/PHONE.LST"), Data);
  }
}

}  // namespace
