// An add and a delete with each of their file calls failed in turn, with each error that call can
// give, once and from that call on. Whatever fails, readers find the data as it was or with the whole
// change; the door reports success only when the change is there; a work file is left only when its
// own removal failed. A delete's removed lines are in PHONE.LST or in PHONE.DEL at every outcome, and
// a delete that failed leaves PHONE.DEL as it was, so that its retry records nothing twice.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text_file.h"
#include "phonedir/add_entry.h"
#include "phonedir/delete_entry.h"
#include "platform/platform.h"
#include "tests/phonedir/remote_call.h"
#include "tests/support/expected_screens.h"
#include "tests/support/file_faults.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t NotFound = platform::ErrFileNotFound, NoFolder = platform::ErrPathNotFound,
                   InvalidHandle = platform::ErrInvalidHandle, Denied = platform::ErrAccessDenied,
                   NotSameDevice = platform::ErrNotSameDevice, LockHeld = platform::ErrLockViolation,
                   Exists = platform::ErrFileExists, ReadFault = platform::ErrDiskRead, DiskFull = platform::ErrDiskWrite,
                   NotReady = platform::ErrNotReady;

// What each call can fail with: not there, refused, a full disk, an I/O error, a network file system
// that does not answer or calls the handle stale.
const std::map<std::string, std::vector<uint16_t>> ErrorsOf = {
    {"open for reading", {NotFound, NoFolder, Denied, ReadFault, NotReady}},
    {"open for writing", {NotFound, NoFolder, Denied, ReadFault, NotReady}},
    {"create", {NoFolder, Denied, DiskFull}},
    {"create new", {NoFolder, Denied, Exists, DiskFull}},
    {"share like", {Denied}},
    {"read", {ReadFault, InvalidHandle, NotReady}},
    {"write", {Denied, DiskFull, NotReady}},
    {"size", {InvalidHandle, ReadFault}},
    {"seek", {InvalidHandle, ReadFault}},
    {"truncate", {Denied, DiskFull}},
    {"sync", {DiskFull}},
    {"close", {DiskFull}},
    {"delete", {NotFound, Denied, DiskFull}},
    {"rename", {NotFound, Denied, NotSameDevice, DiskFull}},
    {"attributes", {NotFound, Denied, ReadFault}},
    {"resolve", {NotFound, NoFolder, Denied}},
    {"lock", {LockHeld, Denied, NotReady}},
    {"unlock", {LockHeld}},
    {"is named", {InvalidHandle, ReadFault}},
};

const std::string Central = expect::Stored({"TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET"});
const std::string Owl = expect::Stored({"NIGHT OWL", "*   555-9876", "9600", "NIGHTS", "KORVO"});
const std::string Added = expect::Stored({"BOARD", "*   555-1234", "2400", "24 HRS", "TNET"});
const std::string AddKeys = "Board\ry\r555-1234\r2400\r24 hrs\rtnet\ry\r";
// The old tail behind a Ctrl-Z makes the add cut the file, and gives the delete bytes to leave out.
const std::string Tail = "\x1a" + std::string(300, 'x') + "\r\n";

// What readers see: the bytes up to the first Ctrl-Z; "missing" when there is no file.
std::string Data(const std::string& name) {
  if (!fs::exists(fs::symlink_status(name))) return "missing";
  std::string bytes = fake::ReadFile(name);
  return bytes.substr(0, bytes.find('\x1a'));
}

std::set<std::string> Descriptors() {
  std::set<std::string> open;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* entry = readdir(fds)) open.insert(entry->d_name);
  closedir(fds);
  return open;
}

// The door's process ends after a failure, and its descriptors with it.
void CloseAllBut(const std::set<std::string>& kept) {
  for (const std::string& fd : Descriptors())
    if (fd != "." && fd != ".." && !kept.contains(fd)) close(std::stoi(fd));
}

struct Operation {
  const char* what;
  std::string before;  // PHONE.LST's bytes; "missing" for none
  std::function<void()> run;
  std::string changed;  // the data once the change is made
  std::string deletedBefore = "missing";  // PHONE.DEL's bytes
  std::string deletedChanged = "missing";  // its data once the change is made
};

// Lines enough to fill more than one block of the file layer, so that reads and writes fail in the
// middle of the file too; every third is Central's.
std::vector<std::string> Boards(bool withCentral) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < 3 * TextBlockSize / 2 / Central.size(); i++)
    if (withCentral || i % 3 != 0) lines.push_back(i % 3 == 0 ? Central : Owl);
  return lines;
}

std::vector<std::string> With(std::vector<std::string> lines, const std::string& line) {
  lines.push_back(line);
  return lines;
}

void Add() {
  fake::TheCaller.Type(AddKeys);
  AddEntry();
}

// The lines of Central that a delete removes from Boards(true).
std::vector<std::string> Centrals() {
  return std::vector<std::string>(Boards(true).size() - Boards(false).size(), Central);
}

const std::string EarlierRecord = "deleted 4 2027-01-01 10:00:00 node 2 by SYSOP\r\n" + Owl + "\r\n";
const std::string NewRecord = "deleted 5 2027-01-02 09:05:07 node unknown by unknown\r\n" + expect::Lines(Centrals());

const Operation Operations[] = {
    {"an add", expect::Lines(Boards(true)) + Tail, Add, expect::Lines(With(Boards(true), Added))},
    {"the first add", "missing", Add, expect::Lines({Added})},
    {"a delete", expect::Lines(Boards(true)) + Tail, [] { DeleteEntry("TANDNET CENTRAL"); },
     expect::Lines(Boards(false)), EarlierRecord, EarlierRecord + NewRecord},
    {"the first delete", expect::Lines(Boards(true)), [] { DeleteEntry("TANDNET CENTRAL"); },
     expect::Lines(Boards(false)), "missing", "deleted 1" + NewRecord.substr(NewRecord.find(' ', 8))},
};

struct Trial {
  int status;
  std::string data;
  std::string deleted;  // PHONE.DEL's data
  bool workFileLeft;
  std::vector<std::string> made, failed;
};

// The calls of a trial, one a line.
std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += call + "\n";
  return text;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> calls;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) calls.push_back(text.substr(at, end - at));
  return calls;
}

// Each trial is a process of its own, as each run of the door is: what a failure leaves in the
// program's memory (a lock file taken for open) goes with it.
Trial Try(const Operation& operation, int call, uint16_t error, bool fromThenOn) {
  remote::StartCall(false);
  if (operation.before != "missing") fake::WriteFile("PHONE.LST", operation.before);
  if (operation.deletedBefore != "missing") fake::WriteFile("PHONE.DEL", operation.deletedBefore);
  int report[2];
  if (pipe(report) != 0) return Trial{-1, "", "", false, {}, {}};
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    faults::Arm(call, error, fromThenOn);
    int status = fake::RunUntilExit(operation.run);
    std::string text = std::to_string(status) + "\n" + Joined(faults::Made()) + "\n" + Joined(faults::Failed());
    for (size_t at = 0; at < text.size();) {
      ssize_t wrote = write(report[1], text.data() + at, text.size() - at);
      if (wrote <= 0) break;
      at += static_cast<size_t>(wrote);
    }
    _exit(0);
  }
  close(report[1]);
  std::string text;
  char block[4096];
  for (ssize_t got; (got = read(report[0], block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(got));
  close(report[0]);
  waitpid(child, nullptr, 0);
  size_t statusEnd = text.find('\n'), madeEnd = text.find("\n\n", statusEnd);
  if (statusEnd == std::string::npos || madeEnd == std::string::npos) return Trial{-1, "", "", false, {}, {}};
  int status = std::stoi(text.substr(0, statusEnd));
  return Trial{status == -1 ? 0 : status, Data("PHONE.LST"), Data("PHONE.DEL"), fs::exists(fs::symlink_status("TEMP.lst")),
               Split(text.substr(statusEnd + 1, madeEnd - statusEnd)), Split(text.substr(madeEnd + 2))};
}

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(FileFaultsTest, NoFailingFileCallLosesOrHalfMakesAChange) {
  int trials = 0;
  for (const Operation& operation : Operations) {
    const Trial clean = Try(operation, 0, 0, false);
    ASSERT_EQ(clean.status, 0) << operation.what;
    ASSERT_EQ(clean.data, operation.changed) << operation.what;
    ASSERT_EQ(clean.deleted, operation.deletedChanged) << operation.what;
    const std::vector<std::string>& calls = clean.made;
    const std::string unchanged = operation.before.substr(0, operation.before.find('\x1a'));
    for (size_t n = 1; n <= calls.size(); n++) {
      const std::string kind = calls[n - 1].substr(0, calls[n - 1].find('('));
      ASSERT_TRUE(ErrorsOf.contains(kind)) << kind;
      for (uint16_t error : ErrorsOf.at(kind)) {
        for (bool fromThenOn : {false, true}) {
          const Trial t = Try(operation, static_cast<int>(n), error, fromThenOn);
          trials++;
          const std::string trace = std::string(operation.what) + ": call " + std::to_string(n) + ", " +
                                    calls[n - 1] + ", fails with " + std::to_string(error) +
                                    (fromThenOn ? " from then on" : " once");
          SCOPED_TRACE(trace);
          // A new file that is still empty is no change either.
          bool asBefore = t.data == unchanged || (unchanged == "missing" && t.data.empty());
          EXPECT_TRUE(asBefore || t.data == operation.changed) << "PHONE.LST holds\n" << t.data;
          // The one quiet way out without the change: the delete was told there is no file.
          bool toldNoFile = std::string(operation.what).ends_with("delete") && kind == "open for writing" &&
                            (error == NotFound || error == NoFolder);
          EXPECT_TRUE(t.status != 0 || toldNoFile || t.data == operation.changed) << "success reported";
          EXPECT_TRUE(!t.workFileLeft || Contains(t.failed, "delete(TEMP.lst)")) << "TEMP.lst left behind";
          // The record goes with the change: both or neither. Only a cut-back that failed itself
          // leaves a record of a delete that did not happen; a file made empty is no record.
          const bool changed = t.data == operation.changed && operation.changed != unchanged;
          const std::string& deletedBefore = operation.deletedBefore == "missing" ? "" : operation.deletedBefore;
          if (changed) {
            EXPECT_EQ(t.deleted, operation.deletedChanged) << "removed lines in neither file";
          } else {
            bool cutBackFailed = fromThenOn && (Contains(t.failed, "seek") || Contains(t.failed, "truncate"));
            EXPECT_TRUE(t.deleted == operation.deletedBefore || t.deleted == deletedBefore || cutBackFailed)
                << "PHONE.DEL holds\n" << t.deleted;
          }
        }
      }
    }
  }
  std::printf("file faults: %d trials\n", trials);
}

// A network file system calls the directory file's handle stale once another machine has replaced
// the file. Met once by a read of it under the lock, the change starts again from the lock and is
// made, a delete recorded once. (Met from then on, it is one of the failures above.)
TEST(FileFaultsTest, AStaleHandleUnderTheLockStartsTheChangeAgainOnce) {
  for (const Operation& operation : Operations) {
    if (operation.before == "missing") continue;
    const std::vector<std::string> calls = Try(operation, 0, 0, false).made;
    int restarts = 0;
    for (size_t n = 1; n <= calls.size(); n++) {
      if (calls[n - 1] != "read") continue;
      SCOPED_TRACE(std::string(operation.what) + ": call " + std::to_string(n));
      const Trial once = Try(operation, static_cast<int>(n), InvalidHandle, false);
      // A read of another file (PHONE.DEL's numbers) fails as a read of that one.
      if (std::count(once.made.begin() + static_cast<long>(n), once.made.end(), "lock") == 0) continue;
      EXPECT_EQ(once.status, 0);
      EXPECT_EQ(once.data, operation.changed);
      EXPECT_EQ(once.deleted, operation.deletedChanged);
      EXPECT_FALSE(once.workFileLeft);
      restarts++;
    }
    EXPECT_GT(restarts, 0) << operation.what;
  }
}

// Another node makes the lock file between this one's opening and its creation, and then it is gone
// again: the second time is the report, not a wait for ever.
TEST(FileFaultsTest, ALockFileThatKeepsComingAndGoingIsTheRuntimeReport) {
  remote::StartCall(false);
  fake::WriteFile("PHONE.LST", Central);
  std::set<std::string> open = Descriptors();
  faults::ArmEvery("create new", Exists);
  EXPECT_EQ(fake::RunUntilExit(Add), Exists);
  EXPECT_EQ(faults::Failed(), (std::vector<std::string>{"create new(PHONE.LCK)", "create new(PHONE.LCK)"}));
  faults::Arm();
  CloseAllBut(open);
  EXPECT_EQ(Data("PHONE.LST"), Central);
}

// Once the file shows the change (the size check after the add's write, the delete's rename), what
// fails after it (the seek to the cut of an old tail, the unlock, the closes) is no failure of the
// change: a board or a caller told otherwise would make it again. A cut that fails may have cut the
// file anywhere: that one is put back and reported.
TEST(FileFaultsTest, WhatFailsOnceTheChangeIsSeenLeavesItDone) {
  for (const Operation& operation : Operations) {
    const std::vector<std::string> calls = Try(operation, 0, 0, false).made;
    size_t seen = 0;
    for (size_t i = 1; i < calls.size(); i++)
      if (calls[i].starts_with("rename(") || (calls[i] == "size" && calls[i - 1] == "open for reading(PHONE.LST)"))
        seen = i + 1;
    ASSERT_GT(seen, 0u) << operation.what;
    ASSERT_LT(seen, calls.size()) << operation.what;
    for (size_t n = seen + 1; n <= calls.size(); n++) {
      const std::string kind = calls[n - 1].substr(0, calls[n - 1].find('('));
      if (kind == "truncate") continue;
      for (uint16_t error : ErrorsOf.at(kind)) {
        for (bool fromThenOn : {false, true}) {
          const Trial t = Try(operation, static_cast<int>(n), error, fromThenOn);
          SCOPED_TRACE(std::string(operation.what) + ": " + calls[n - 1] + " fails with " + std::to_string(error));
          EXPECT_EQ(t.status, 0);
          EXPECT_EQ(t.data, operation.changed);
          EXPECT_FALSE(t.workFileLeft);
        }
      }
    }
  }
}

// Whether another node could lock the file now.
bool LockFree(const char* path) {
  int fd = open(path, O_RDWR);
  struct flock region = {};
  region.l_type = F_WRLCK;
  bool free = fd >= 0 && fcntl(fd, F_OFD_SETLK, &region) == 0;
  if (fd >= 0) close(fd);
  return free;
}

// A run-time error under the lock: by the time its report is written (which may wait on a log that
// nobody reads), the work file is gone and another node may take the lock.
TEST(FileFaultsTest, ARuntimeErrorUnderTheLockFreesTheLockBeforeItsReport) {
  const struct Case {
    const Operation& operation;
    const char* failing;
    uint16_t error;
  } cases[] = {
      {Operations[0], "is named", ReadFault}, {Operations[0], "sync", DiskFull},
      {Operations[2], "write", DiskFull},     {Operations[2], "rename", Denied},
  };
  for (const Case& c : cases) {
    remote::StartCall(false);
    fake::WriteFile("PHONE.LST", c.operation.before);
    std::set<std::string> open = Descriptors();
    bool workFileAtReport = true, lockFreeAtReport = false;
    fake::TheConsole.onMessage = [&] {
      workFileAtReport = fs::exists(fs::symlink_status("TEMP.lst"));
      lockFreeAtReport = LockFree("PHONE.LCK");
    };
    faults::ArmEvery(c.failing, c.error);
    EXPECT_EQ(fake::RunUntilExit(c.operation.run), c.error) << c.failing;
    faults::Arm();
    CloseAllBut(open);
    EXPECT_FALSE(workFileAtReport) << c.operation.what << ", " << c.failing;
    EXPECT_TRUE(lockFreeAtReport) << c.operation.what << ", " << c.failing;
  }
}

}  // namespace
