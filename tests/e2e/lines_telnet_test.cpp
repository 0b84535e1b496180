// The telnet line on a socket pair, against the same call on a raw line (fd:3): what the caller's
// client mixes into the keys is taken out, the door answers no negotiation, and a 0xFF byte, typed
// or stored, travels doubled on the line, single on the console and in the directory file.
// Linux only: the DOS program's line is the PC's serial port, never a socket.
#include <gtest/gtest.h>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace {

struct Call {
  std::string received, local, directory;
};

Call CallOn(const char* line, const std::string& keys, const std::string& directory = "") {
  e2e::Options options;
  options.environment = {std::string("PHONEDOOR_COM1=") + line};
  // There from the start, so that the door makes none and says nothing of it.
  options.files["PHONE.LST"] = directory;
  e2e::Door door(options);
  EXPECT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type(keys);
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.errors, "");
  return {door.received, door.local, door.File("PHONE.LST")};
}

// An entry added, then the menu left.
std::string AddKeys(const std::string& name) {
  return "1\r" + name + "\ry\r555-1234\r2400\r24 hrs 7 days\rtnet\ry\r7\r";
}

// The keys as a telnet client sends them: Enter as CR NUL or CR LF in turn, a NOP after each, and
// the replies to a board's negotiation and a terminal-type sub-negotiation in between.
std::string AsTelnetClient(const std::string& keys) {
  std::string sent = "\xFF\xFD\x01\xFF\xFD\x03";
  int enters = 0;
  for (char c : keys) {
    if (c == '\xFF') sent += "\xFF\xFF";
    else if (c != '\r') sent += c;
    else sent += (enters++ % 2 ? std::string("\r\n") : std::string("\r\0", 2)) + "\xFF\xF1";
    if (enters == 2 && c == '\r') sent += std::string("\xFF\xFA\x18\x00xterm\xFF\xF0", 11);
  }
  return sent;
}

std::string Doubled(const std::string& bytes) {
  std::string doubled;
  for (char c : bytes) doubled += c == '\xFF' ? std::string("\xFF\xFF") : std::string(1, c);
  return doubled;
}

TEST(TelnetLine, ClientTrafficAmongTheKeysChangesNothing) {
  std::string keys = AddKeys("Night Owl");
  Call plain = CallOn("fd:3", keys), telnet = CallOn("telnet:3", AsTelnetClient(keys));
  EXPECT_EQ(telnet.received, plain.received);
  EXPECT_EQ(telnet.directory, plain.directory);
  EXPECT_NE(plain.directory, "");
}

TEST(TelnetLine, A0xFFByteTypedIsDoubledOnTheLineOnly) {
  std::string keys = AddKeys("A\xFF" "B");
  Call plain = CallOn("fd:3", keys), telnet = CallOn("telnet:3", AsTelnetClient(keys));
  EXPECT_EQ(telnet.received, Doubled(plain.received));
  EXPECT_EQ(telnet.local, plain.local);
  EXPECT_EQ(telnet.directory, plain.directory);
  EXPECT_EQ(telnet.directory.substr(0, 3), "A\xFF" "B");
}

TEST(TelnetLine, A0xFFByteStoredInTheDirectoryIsListedDoubled) {
  std::string directory = expect::Stored({"CAF\xFF" "E \xFF" "BBS", "212-555-1234", "2400", "24 HOURS", "TANDNET"}) + "\r\n";
  std::string keys = "3\re\r";
  Call plain = CallOn("fd:3", keys, directory), telnet = CallOn("telnet:3", AsTelnetClient(keys), directory);
  ASSERT_NE(plain.received.find("CAF\xFF" "E \xFF" "BBS"), std::string::npos);
  EXPECT_EQ(telnet.received, Doubled(plain.received));
  EXPECT_EQ(telnet.local, plain.local);
}

}  // namespace
