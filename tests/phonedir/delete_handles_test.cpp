// A delete holds no handle of its own on PHONE.LST when the work file takes its name: DOS with SHARE
// renames no open file. The directory's events, as the system reports them, show the order.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "phonedir/delete_entry.h"
#include "tests/phonedir/remote_call.h"

namespace {

// The handles open on PHONE.LST, counted from the watch's events up to the rename over it; -1 when
// there was no rename.
int OpenAtTheRename(int watch) {
  alignas(inotify_event) char events[64 * 1024];
  ssize_t got = read(watch, events, sizeof events);
  int open = 0;
  for (ssize_t at = 0; at < got;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    if (event->len == 0 || std::string(event->name) != "PHONE.LST") continue;
    if (event->mask & IN_MOVED_TO) return open;
    if (event->mask & IN_OPEN) open++;
    if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) open--;
  }
  return -1;
}

TEST(DeleteHandlesTest, TheDirectoryFileIsClosedBeforeTheRename) {
  remote::StartCall(false);
  fake::WriteFile("PHONE.LST", "ALPHA                 x\r\nBRAVO                 x\r\n");
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, ".", IN_OPEN | IN_CLOSE | IN_MOVED_TO), 0);
  fake::TheCaller.Type("alpha\r");
  EXPECT_EQ(fake::RunUntilExit(AskAndDeleteEntry), -1);
  EXPECT_EQ(OpenAtTheRename(watch), 0);
  close(watch);
  EXPECT_EQ(fake::ReadFile("PHONE.LST"), "BRAVO                 x\r\n");
}

}  // namespace
