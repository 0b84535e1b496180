// The telnet line on a socket pair: what the caller's client mixes into the keys is taken out, the
// door answers no negotiation, and a 0xFF goes both ways doubled.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

std::string Call(const char* line, const std::string& keys, std::string* local = nullptr) {
  e2e::Options options;
  options.environment = {std::string("PHONEDOOR_COM1=") + line};
  e2e::Door door(options);
  EXPECT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type(keys);
  EXPECT_EQ(door.Finish(), 0);
  if (local) *local = door.local;
  return door.received;
}

// Negotiation, NOP and a sub-negotiation between the keys, and both CR pairs of a telnet client:
// the call goes exactly as the plain keys go on a raw line.
TEST(TelnetLine, ClientTrafficAmongTheKeysChangesNothing) {
  std::string plain = "6\rAB\rE\r";
  std::string telnet = std::string("\xFF\xFD\x01\xFF\xFD\x03" "6\r\n" "A\xFF\xF1" "B\r\0", 15) +
                       std::string("\xFF\xFA\x18\x00xterm\xFF\xF0" "E\r\0", 14);
  EXPECT_EQ(Call("telnet:3", telnet), Call("fd:3", plain));
}

TEST(TelnetLine, A0xFFByteTravelsDoubledOnTheLineAndSingleOnTheConsole) {
  std::string local;
  std::string received = Call("telnet:3", std::string("\xFF\xFF" "7\r\0", 5), &local);
  EXPECT_EQ(received, e2e::StartScreen(true) + "\xFF\xFF" "7\r\n");
  EXPECT_EQ(local, e2e::StartScreen(true) + "\xFF" "7\r\n");
}

}  // namespace
