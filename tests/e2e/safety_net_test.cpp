// The sysop's safety net on the real programs: a caller deletes a name, the sysop sees it with
// --deleted and puts it back with --restore, once; another node's delete meanwhile changes nothing of
// what comes back. What the caller receives is the delete's as ever. The Linux program's --deleted
// reads the PHONE.DEL that either program wrote, with the caller and the node of each call, and its
// --log holds the call's record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace {

using e2e::Door;
using e2e::Options;
using e2e::Program;
using e2e::RunSysop;
using e2e::SysopRun;
using expect::Lines;

const std::string Alpha = expect::Stored({"ALPHA", "212-555-0001", "2400", "24 HOURS", "TANDNET"});
const std::string Owl = expect::Stored({"NIGHT OWL", "*   555-9876", "9600", "NIGHTS", "KORVO"});
const std::string Central[] = {
    expect::Stored({"TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET"}),
    expect::Stored({"TANDNET CENTRAL", "212-555-4321", "14400", "WEEKENDS", "TANDNET"}),
    expect::Stored({"TANDNET CENTRAL", "*   555-0000", "300", "NIGHTS", ""}),
};

// A call that deletes the name and leaves; what the caller received.
std::string DeleteByCall(Door& door, const std::string& name) {
  EXPECT_TRUE(door.WaitFor("Your choice (1-7): "));
  door.Type("2\r");
  EXPECT_TRUE(door.WaitFor("What is the name? "));
  door.Type(name + "\r");
  EXPECT_TRUE(door.WaitFor("What is the name? " + name + "\r\n\r\n" + e2e::MenuScreen(true)));
  door.Type("7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.errors, "");
  return door.received;
}

class SafetyNetTest : public e2e::OnEitherProgram {};

TEST_P(SafetyNetTest, ACallersDeleteIsShownAndRestoredOnceWhateverCameAfter) {
  const bool linux = GetParam() == Program::Linux;
  Options options;
  options.files["PHONE.LST"] = Lines({Alpha, Central[0], Owl, Central[1], Central[2]});
  if (linux) {
    options.files["DOOR32.SYS"] = e2e::Door32Sys("1", "0", "1");
    options.arguments = {"DOOR32.SYS", "--log", "door.log"};
  } else {
    options.doorSys = e2e::LongDoorSys("COM1:", 52, "GR", {{4, "3"}, {10, "JO CALLER"}});
  }
  Door door(GetParam(), options);
  const std::string& folder = door.Directory();
  EXPECT_EQ(DeleteByCall(door, "tandnet central"),
            e2e::StartScreen(true) + "2\r\n" + expect::Colour('W') + "          What is the name? tandnet central\r\n\r\n" +
                e2e::MenuScreen(true) + "7\r\n");
  EXPECT_EQ(door.File("PHONE.LST"), Lines({Alpha, Owl}));

  SysopRun shown = RunSysop(folder, "--deleted");
  EXPECT_EQ(shown.status, 0);
  EXPECT_TRUE(shown.out.starts_with("deleted 1 ")) << shown.out;
  const std::string who = linux ? " node 1 by Jo (Jo Caller)\n" : " node 3 by JO CALLER\n";
  EXPECT_EQ(shown.out.find(who), shown.out.find('\n') - who.size() + 1) << shown.out;
  EXPECT_NE(shown.out.find("\n  3 lines, can be restored\n    " + Central[0] + "\n    " + Central[1] + "\n    " +
                           Central[2] + "\n"),
            std::string::npos)
      << shown.out;

  // Another node of the same program deletes a name before the sysop restores: the record's lines are
  // the record's. Its DORINFO2.DEF is every node's, so --node names the node; the caller's name holds
  // a code page 437 letter that is a C1 control byte elsewhere, which the record escapes.
  Options other;
  other.files["DORINFO2.DEF"] = e2e::DorInfo("COM1", "2", 13, {{7, "ANNA"}, {8, "M\x81LLER"}});
  other.arguments = {"DORINFO2.DEF", "--node", "5", "--directory", linux ? folder : "C:\\SHARED"};
  if (!linux)  // the DOS node reaches the folder as a folder of its own drive
    other.prepare = [&folder](const std::string& node) { ASSERT_EQ(symlink(folder.c_str(), (node + "/SHARED").c_str()), 0); };
  Door otherNode(GetParam(), other);
  DeleteByCall(otherNode, "NIGHT OWL");
  EXPECT_NE(door.File("PHONE.DEL").find(" node 5 by ANNA M\\x81LLER\r\n" + Owl + "\r\n"), std::string::npos)
      << door.File("PHONE.DEL");

  SysopRun restored = RunSysop(folder, "--restore 1");
  EXPECT_EQ(restored.status, 0) << restored.out;
  EXPECT_EQ(door.File("PHONE.LST"), Lines({Alpha, Central[0], Central[1], Central[2]}));
  SysopRun again = RunSysop(folder, "--restore 1");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(door.File("PHONE.LST"), Lines({Alpha, Central[0], Central[1], Central[2]}));

  SysopRun after = RunSysop(folder, "--deleted");
  EXPECT_TRUE(after.out.starts_with("restored 3 ")) << after.out;
  EXPECT_NE(after.out.find("\n  3 lines, restored as record 3, "), std::string::npos) << after.out;
  EXPECT_NE(after.out.find(" node 5 by ANNA M\\x81LLER\n  1 line, can be restored\n    " + Owl + "\n"), std::string::npos)
      << after.out;

  if (!linux) return;
  std::string log = door.File("door.log");
  for (const char* line : {"] call start: node 1 by Jo (Jo Caller), DOOR32.SYS, remote, 38400 baud, ANSI\n",
                           "] delete: TANDNET CENTRAL, 3 lines, record 1\n",
                           "] call end: the caller left at the menu, status 0\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " is not in\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Programs, SafetyNetTest, e2e::BothPrograms, e2e::ProgramName);

// Linux only: the DOS program keeps no log.
TEST(ChangeLogOnLinux, TheLastLineSaysHowTheCallEnded) {
  const struct Case {
    const char* what;
    std::function<void(Door&)> end;
    int status;
    std::string last;
  } cases[] = {
      {"the caller leaves", [](Door& door) { door.Type("7\r"); }, 0, "call end: the caller left at the menu, status 0"},
      {"the caller hangs up", [](Door& door) { door.HangUp(); }, 0, "call end: a hang-up, status 0"},
      {"the board stops the door", [](Door& door) { kill(door.Pid(), SIGTERM); }, 143, "call end: signal 15, status 143"},
      {"a delete meets a read-only directory", [](Door& door) { door.Type("2\rowl\r"); }, 5,
       "call end: a run-time error, status 5"},
  };
  for (const Case& c : cases) {
    Options options;
    options.files["PHONE.LST"] = Lines({Owl});
    options.arguments = {"--log", "door.log"};
    options.prepare = [](const std::string& node) { chmod((node + "/PHONE.LST").c_str(), 0444); };
    Door door(options);
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.what;
    c.end(door);
    EXPECT_EQ(door.Finish(), c.status) << c.what;
    std::string log = door.File("door.log");
    EXPECT_TRUE(log.starts_with(log.substr(0, log.find(']') + 1) + " call start: node unknown by unknown, DOOR.SYS, remote, 9600 baud, ANSI\n"))
        << c.what << ":\n" << log;
    EXPECT_TRUE(log.ends_with("] " + c.last + "\n")) << c.what << ":\n" << log;
  }
}

}  // namespace
