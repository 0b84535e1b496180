// A board that never answers the door's connection: the door gives up after 10 seconds, with one line
// and status 1, rather than hold the node. Slow: it waits out the 10 seconds.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

TEST(ConnectLineWait, ABoardThatNeverAnswersIsGivenUpAfter10Seconds) {
  // A port that takes one connection into its queue and never accepts it: the next one waits unanswered.
  lines::Listener board("127.0.0.1", 0);
  ASSERT_TRUE(board.Ready());
  int first = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at = {};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(board.Port()));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(first, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  const std::string value = "connect:127.0.0.1:" + std::to_string(board.Port());
  e2e::Options options;
  options.arguments = {"--line", value};
  long long start = lines::NowMs();
  e2e::Door door(options);
  EXPECT_EQ(door.Finish(15000), 1);
  long long took = lines::NowMs() - start;
  close(first);
  EXPECT_GE(took, 9900);
  EXPECT_LT(took, 12000);
  EXPECT_EQ(door.errors, "phonedoor: " + value + ": no connection within 10 seconds; the door ends\n");
}

}  // namespace
