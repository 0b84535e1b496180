// An Enter as terminals send it: a bare CR, CR NUL (telnet clients on a raw line) and CR LF (a
// terminal set to send both). On each raw line (a descriptor, standard input and output on a
// pseudo-terminal as a board's stdio mode gives them, and the PC's serial port in DOSBox) one call
// searches, lists an area code and a board type, deletes a name and adds an entry: the caller sees
// the same bytes and PHONE.LST ends the same as with a bare CR.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

enum class Line { Descriptor, Stdio, Dos };

// The call's keys, each Enter written as enter.
std::string Keys(const std::string& enter) {
  std::string keys;
  for (const char* answer : {"6", "board 2", "M", "4", "212", "M", "5", "tandnet", "M", "2", "board 1", "1",
                             "Night Owl BBS", "y", "555-1234", "2400", "24 hrs 7 days", "tnet", "y", "7"})
    keys += answer + enter;
  return keys;
}

// Boards of two area codes and two types, in the door's layout.
constexpr char Directory[] =
    "BOARD 1               212-555-0001  2400   24 HOURS                  TANDNET\r\n"
    "BOARD 2               212-555-0002  9600   NIGHTS                    WILDCAT\r\n"
    "BOARD 3               *   555-0003  2400   24 HOURS                  TANDNET\r\n"
    "HARBOUR               415-555-0004  2400   WEEKENDS                  WILDCAT\r\n";

struct Result {
  int status = -1;
  std::string seen, directory;
};

constexpr char Menu[] = "Your choice (1-7): ";

// On a pseudo-terminal: the door's standard input and output are its far side.
Result CallOnTerminal(const e2e::Options& options, const std::string& keys) {
  int terminal = -1, far = -1;
  if (openpty(&terminal, &far, nullptr, nullptr, nullptr) != 0) return {};
  e2e::Door door(e2e::StartLinux([far] {
    dup2(far, STDIN_FILENO);
    dup2(far, STDOUT_FILENO);
  }), options);
  close(far);
  Result result;
  // The door makes the terminal raw before its first screen: only then are keys typed.
  EXPECT_TRUE(lines::ReadUntil(terminal, result.seen, Menu));
  EXPECT_EQ(write(terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  result.status = door.Finish();
  lines::ReadRest(terminal, result.seen);
  close(terminal);
  result.directory = door.File("PHONE.LST");
  return result;
}

Result Call(Line line, const std::string& keys) {
  e2e::Options options;
  options.files["PHONE.LST"] = Directory;
  if (line == Line::Stdio) {
    options.callerOnSocket = false;
    options.environment = {"PHONEDOOR_COM1=stdio"};
    return CallOnTerminal(options, keys);
  }
  e2e::Door door(line == Line::Dos ? e2e::Program::Dos : e2e::Program::Linux, options);
  EXPECT_TRUE(door.WaitFor(Menu));
  door.Type(keys);
  Result result;
  result.status = door.Finish();
  result.seen = door.received;
  result.directory = door.File("PHONE.LST");
  return result;
}

class EnterFormsTest : public testing::TestWithParam<Line> {
 protected:
  void SetUp() override {
    if (GetParam() == Line::Dos && !e2e::StartDos())
      GTEST_SKIP() << "the DOS program is not run here: build/PHONEDOR.COM or dosbox is missing";
  }
};

TEST_P(EnterFormsTest, EveryFormOfEnterFindsWhatABareCrFinds) {
  const Result bare = Call(GetParam(), Keys("\r"));
  ASSERT_EQ(bare.status, 0);
  // The search, the area code and the board type found their boards (BOARD 2 the first two, BOARD 1
  // the last two, BOARD 3 the last), and the delete its name, so that equal results say something.
  for (const char* shown : {"BOARD 1", "BOARD 2", "BOARD 3"})
    EXPECT_EQ(bare.seen.find(shown, bare.seen.find(shown) + 1) != std::string::npos, shown[6] != '3') << shown;
  EXPECT_NE(bare.seen.find("BOARD 3"), std::string::npos);
  EXPECT_EQ(bare.seen.find("HARBOUR"), std::string::npos);
  EXPECT_EQ(bare.directory.find("BOARD 1"), std::string::npos);
  EXPECT_NE(bare.directory.find("NIGHT OWL BBS         *   555-1234  2400   24 HRS 7 DAYS             TNET\r\n"),
            std::string::npos);
  for (const std::string& enter : {std::string("\r\0", 2), std::string("\r\n")}) {
    const Result result = Call(GetParam(), Keys(enter));
    const std::string form = enter[1] == '\n' ? "CR LF" : "CR NUL";
    EXPECT_EQ(result.status, 0) << form;
    EXPECT_EQ(result.seen, bare.seen) << form;
    EXPECT_EQ(result.directory, bare.directory) << form;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, EnterFormsTest, testing::Values(Line::Descriptor, Line::Stdio, Line::Dos),
                         [](const testing::TestParamInfo<Line>& info) {
                           return info.param == Line::Dos ? "Dos" : info.param == Line::Stdio ? "Stdio" : "Descriptor";
                         });

}  // namespace
