// The caller's line on a Unix socket, whose far side frees the room of a write only once it has read
// all of it: the gathered bytes go in small pieces until the far side has shown that it reads whole
// writes in good time, and again as soon as it leaves bytes unread. What the socket holds unread
// after a flush tells the two apart: the system counts each write's bytes with a few hundred of its
// own, so that a kilobyte in pieces counts for many times what it counts for in one write.
#include "platform/posix/output.h"
#include "platform/posix/pacing.h"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

constexpr int Kilobyte = 1000;

class LineOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
    posix::OpenLineOutput(ends_[1], posix::LineWait::WhileTaking);
  }
  void TearDown() override {
    posix::CloseLineOutput();
    close(ends_[0]);
    close(ends_[1]);
  }

  // Gathers count bytes for the line and flushes them: what the socket then holds unread.
  int Flush(int count) {
    const std::string bytes(static_cast<size_t>(count), 'x');
    posix::Put(ends_[1], reinterpret_cast<const uint8_t*>(bytes.data()), count);
    posix::FlushOutput();
    int unread = 0;
    EXPECT_EQ(ioctl(ends_[1], SIOCOUTQ, &unread), 0);
    return unread;
  }

  void ReadAll() {
    char block[4096];
    while (recv(ends_[0], block, sizeof block, MSG_DONTWAIT) > 0) {
    }
  }

  int ends_[2] = {-1, -1};
};

TEST_F(LineOutputTest, AFarSideThatKeepsUpGetsAFlushWholeAndOneThatLagsGetsPieces) {
  int inPieces = Flush(Kilobyte);
  ReadAll();
  int whole = Flush(Kilobyte);
  EXPECT_GT(inPieces, 3 * whole) << "nothing was shown at first; then it read a kilobyte at once";
  ReadAll();

  // Bytes left unread: what it showed counts no more.
  Flush(10);
  int lagging = Flush(Kilobyte);
  EXPECT_GT(lagging, 3 * whole);
}

}  // namespace
