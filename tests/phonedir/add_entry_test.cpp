// The add dialogue with a scripted caller: what the caller sees, the line each set of answers
// stores, the phone step's repetition, confirmation, a lost carrier, and the file it appends to.
#include "phonedir/add_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "door/caller_link.h"
#include "phonedir/main.h"
#include "tests/support/expected_screens.h"
#include "tests/support/fake_platform.h"
#include "tests/support/file_size_limit.h"

namespace {

const std::string Yellow = expect::Colour('Y'), Green = expect::Colour('G');
const std::string LocalQuestion = "Is this is a local telephone number (Y/N)? ";
const std::string LocalPrompt = "Phone number (xxx-xxxx): ";
const std::string LongPrompt = "Phone number (xxx-xxx-xxxx): ";

// Each answer as the caller types it, ended by CR.
std::string Typed(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& answer : answers) keys += answer + "\r";
  return keys;
}

// A whole pass with a local number; name, hours and system as given.
std::vector<std::string> Pass(const std::string& name, const std::string& confirm = "y") {
  return {name, "y", "555-1234", "2400", "24 hrs", "tnet", confirm};
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
  return n;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class AddEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }

  // A remote call on port 1 with the keys already typed; the status, or -1 when AddEntry returned.
  int Run(const std::string& keys, bool ansi = true) {
    Settings = CallSettings{1, 9600, 30, ansi, false};
    EXPECT_TRUE(OpenPort(1, 9600, 'N', 8, 1));
    DirectoryPath = "PHONE.LST";
    fake::TheCaller.Type(keys);
    return fake::RunUntilExit(AddEntry);
  }

  const std::string& Sent() const { return fake::TheCaller.sent; }
};

TEST_F(AddEntryTest, AWholeAddSendsExactlyTheDialogueAndAppendsTheLine) {
  fake::WriteFile("PHONE.LST", "OLD\r\n");
  ASSERT_EQ(Run(expect::NightOwlAnswers), -1);
  EXPECT_EQ(Sent(), expect::NightOwlDialogue());
  EXPECT_EQ(fake::ReadFile("PHONE.LST"), "OLD\r\n" + expect::NightOwlStored);
}

TEST_F(AddEntryTest, WithoutTheAnsiFlagNoEscapeByteIsSent) {
  ASSERT_EQ(Run(Typed(Pass("Board")), false), -1);
  EXPECT_EQ(Sent().find('\x1b'), std::string::npos);
  EXPECT_EQ(Sent().substr(0, 4), "^J\r\n");
  EXPECT_EQ(Sent().substr(4, 26), "Name (20 characters max): ");
  EXPECT_EQ(Count(fake::ReadFile("PHONE.LST"), "\r\n"), 1u);
}

TEST_F(AddEntryTest, EachAnswerBecomesItsStoredField) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;  // name, local key, number, baud, hours, system
    std::string line;
  } cases[] = {
      {"a name of 3 characters, a baud text with letters, a system of 3",
       {"abc", "y", "555-1234", "9.6k", "24 hrs 7 days", "pcb"},
       "ABC" + Blanks(17) + "  *   555-1234  9.6k   24 HRS 7 DAYS" + Blanks(12) + " PCB"},
      {"a mixed-case name of 15 characters, a long-distance number, a system of 8",
       {"The Board Place", "n", "212-555-1234", "14400", "Mon-Fri 6pm-8am, Sat+Sun!", "Tandnet8"},
       "THE BOARD PLACE" + Blanks(5) + "  212-555-1234  14400  MON-FRI 6PM-8AM, SAT+SUN! TANDNET8"},
      {"a name of exactly 20 with digits and punctuation",
       {"R&R #1 (2400-9600)!?", "y", "555-1234", "2400", "", ""},
       "R&R #1 (2400-9600)!?  *   555-1234  2400 " + Blanks(27) + " "},
      {"answers longer than their fields keep their first characters",
       {"abcdefghijklmnopqrstuvwx", "n", "212-555-1234", "115200", std::string(30, 'h'), "abcdefghij"},
       "ABCDEFGHIJKLMNOPQRST  212-555-1234  11520  " + std::string(25, 'H') + " ABCDEFGH"},
      {"everything but the phone left empty",
       {"", "y", "555-1234", "", "", ""},
       Blanks(20) + "  *   555-1234  " + Blanks(5) + "  " + Blanks(25) + " "},
  };
  for (const Case& c : cases) {
    fake::Reset();
    std::vector<std::string> answers = c.answers;
    answers.push_back("y");
    ASSERT_EQ(Run(Typed(answers)), -1) << c.what;
    EXPECT_EQ(fake::ReadFile("PHONE.LST"), c.line + "\r\n") << c.what;
  }
  EXPECT_EQ(cases[2].line.size(), 69u);
  EXPECT_EQ(cases[1].line.size(), 77u);
}

TEST_F(AddEntryTest, ThePhoneStepAsksAgainUntilTheFieldHas12Characters) {
  struct Attempt {
    std::string key, number;
  };
  struct Case {
    const char* what;
    std::vector<Attempt> attempts;
    std::string phone;  // columns 23-34 of the stored line
  } cases[] = {
      {"local, 8 characters", {{"Y", "555-1234"}}, "*   555-1234"},
      {"local with a lower-case y, 9 characters cut to 8", {{"y", "555-12345"}}, "*   555-1234"},
      {"local, 7 characters", {{"y", "555-123"}, {"y", "555-1234"}}, "*   555-1234"},
      {"long distance, 12 characters", {{"N", "212-555-1234"}}, "212-555-1234"},
      {"long distance after Enter alone, 13 characters cut to 12", {{"", "212-555-12345"}}, "212-555-1234"},
      {"long distance after another key, 10 characters", {{"x", "212-555-12"}, {"n", "212-555-1234"}}, "212-555-1234"},
      {"an empty number, then a switch of form", {{"y", ""}, {"n", "12"}, {"y", "5551234"}, {"n", "800-555-0000"}},
       "800-555-0000"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    std::vector<std::string> answers = {"Board"};
    // The whole phone step as the caller sees it: no word about a rejected number.
    std::string step;
    for (const Attempt& a : c.attempts) {
      answers.insert(answers.end(), {a.key, a.number});
      bool local = a.key == "y" || a.key == "Y";
      step += Green + LocalQuestion + a.key + "\r\n" + (local ? LocalPrompt : LongPrompt) + a.number + "\r\n\r\n";
    }
    answers.insert(answers.end(), {"2400", "", "", "y"});
    ASSERT_EQ(Run(Typed(answers)), -1) << c.what;
    EXPECT_NE(Sent().find("max): Board\r\n\r\n" + step + Yellow + "Maximum baud rate: "), std::string::npos) << c.what;
    EXPECT_EQ(fake::ReadFile("PHONE.LST").substr(22, 12), c.phone) << c.what;
  }
}

TEST_F(AddEntryTest, OnlyNRejectsTheLineAndARejectedPassStartsAfresh) {
  struct Case {
    std::string confirm;
    bool rejected;
  } cases[] = {{"n", true}, {"N", true}, {"y", false}, {"Y", false}, {"", false}, {"q", false}};
  for (const Case& c : cases) {
    fake::Reset();
    std::vector<std::string> answers = Pass("First", c.confirm);
    std::vector<std::string> second = {"", "n", "212-555-1234", "", "", "", "y"};
    if (c.rejected) answers.insert(answers.end(), second.begin(), second.end());
    ASSERT_EQ(Run(Typed(answers)), -1) << c.confirm;
    EXPECT_EQ(Count(Sent(), "\x1b[2J"), c.rejected ? 2u : 1u) << c.confirm;
    std::string file = fake::ReadFile("PHONE.LST");
    EXPECT_EQ(Count(file, "\r\n"), 1u) << c.confirm;
    if (c.rejected) {
      EXPECT_NE(Sent().find("(Y/N)? " + c.confirm + "\r\n\x1b[2J\r\n" + Yellow + "Name"), std::string::npos);
      // Nothing of the first pass stays in the second one's fields.
      EXPECT_EQ(file, Blanks(20) + "  212-555-1234  " + Blanks(5) + "  " + Blanks(25) + " \r\n");
    } else {
      EXPECT_EQ(file.substr(0, 5), "FIRST") << c.confirm;
    }
  }
}

TEST_F(AddEntryTest, ControlBytesNeverReachAField) {
  // ESC, Ctrl-Z, TAB and NUL are dropped (DEL erases the last letter kept, as on the caller's
  // screen); code page 437 letters stay. The local number is 8 bytes as typed but 7 once the
  // control byte is gone, so it is asked for again.
  std::string keys = Typed({std::string("Bo\x1b[1mar\x1a\x7f\t\x80", 12) + std::string("d\0", 2), "y",
                            "555-123\x01", "y", "555-1234", "24\x1a" "00", "\x1b[2J", "\x1a", "y"});
  ASSERT_EQ(Run(keys), -1);
  EXPECT_EQ(Count(Sent(), LocalQuestion), 2u);
  EXPECT_EQ(fake::ReadFile("PHONE.LST"),
            "BO[1MA\x80" "D" + Blanks(12) + "  *   555-1234  2400   [2J" + Blanks(22) + " \r\n");
}

TEST_F(AddEntryTest, ALostCarrierEndsTheDoorAtOnceWithNothingWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> answered;  // answers given while the carrier was there
    std::string partial;                // typed into the last prompt before the carrier went
    std::string tail;                   // the last bytes the caller is sent: no line end after them
  } cases[] = {
      {"at the name", {}, "Nig", "Name (20 characters max): Nig"},
      {"at the local question", {"Board"}, "", LocalQuestion},
      {"at the local number", {"Board", "y"}, "555", LocalPrompt + "555"},
      {"at the question after a short number", {"Board", "n", "212"}, "y", LocalQuestion + "y"},
      {"at the baud rate", {"Board", "y", "555-1234"}, "", "Maximum baud rate: "},
      {"at the hours", {"Board", "y", "555-1234", "2400"}, "", "Available days & hours: "},
      {"at the system", {"Board", "y", "555-1234", "2400", "24"}, "tn", "Type of system: tn"},
      {"at the confirmation", {"Board", "y", "555-1234", "2400", "24", "tnet"}, "", "(Y/N)? "},
      {"at a confirmation that said yes", {"Board", "y", "555-1234", "2400", "24", "tnet"}, "y", "(Y/N)? y"},
      {"in a pass after a rejected one", Pass("First", "n"), "", "Name (20 characters max): "},
  };
  for (const Case& c : cases) {
    fake::Reset();
    // A last line without its line end: not even the missing CR LF may be written.
    fake::WriteFile("PHONE.LST", "OLD\r\nLAST");
    std::string keys = Typed(c.answered) + c.partial;
    // The keys are there from the start and taken without a wait; the carrier goes during the wait
    // after the last one.
    fake::TheCaller.carrierUntilMs = 25;
    EXPECT_EQ(Run(keys), 0) << c.what;
    EXPECT_TRUE(EndsWith(Sent(), c.tail)) << c.what;
    EXPECT_EQ(fake::ReadFile("PHONE.LST"), "OLD\r\nLAST") << c.what;
    EXPECT_FALSE(Port.PortOpen) << c.what;
  }
}

TEST_F(AddEntryTest, AppendsAfterTheLastLineOfData) {
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    std::string after;  // before the new line
  } cases[] = {
      {"a missing file is created", false, "", ""},
      {"an empty file", true, "", ""},
      {"a final Ctrl-Z is cut", true, "OLD\r\n\x1a", "OLD\r\n"},
      {"a last line without CR LF gets one", true, "OLD\r\nLAST", "OLD\r\nLAST\r\n"},
      {"both", true, "OLD\r\nLAST\x1a\x1a", "OLD\r\nLAST\r\n"},
      {"at a Ctrl-Z far from the end", true, "OLD\r\n\x1a" + std::string(200, 'x') + "\r\n", "OLD\r\n"},
  };
  const std::string line = "BOARD" + Blanks(15) + "  *   555-1234  2400   24 HRS" + Blanks(19) + " TNET\r\n";
  for (const Case& c : cases) {
    fake::Reset();
    if (c.exists) fake::WriteFile("PHONE.LST", c.before);
    ASSERT_EQ(Run(Typed(Pass("Board"))), -1) << c.what;
    EXPECT_EQ(fake::ReadFile("PHONE.LST"), c.after + line) << c.what;
  }
}

// A node directory's PHONE.LST may be a link to the board's shared file before anyone made it: the
// first add makes the file the link leads to, through a chain of links, relative or not.
TEST_F(AddEntryTest, AFirstAddThroughALinkMakesTheFileItLeadsTo) {
  namespace fs = std::filesystem;
  const std::string line = "BOARD" + Blanks(15) + "  *   555-1234  2400   24 HRS" + Blanks(19) + " TNET\r\n";
  for (bool absolute : {false, true}) {
    fake::Reset();
    fs::create_directories("board/shared");
    fs::create_symlink(absolute ? fs::absolute("board/shared/PHONE.LST") : fs::path("shared/PHONE.LST"), "board/LINK");
    fs::create_symlink("board/LINK", "PHONE.LST");
    ASSERT_EQ(Run(Typed(Pass("Board"))), -1) << absolute;
    EXPECT_EQ(fake::ReadFile("board/shared/PHONE.LST"), line) << absolute;
    EXPECT_TRUE(fs::is_symlink("PHONE.LST") && fs::is_symlink("board/LINK")) << absolute;
  }
}

// A lock file that is a link to one not made yet is made where the link leads, as the directory file is.
TEST_F(AddEntryTest, ALockFileThatIsALinkToNoFileYetIsMadeWhereItLeads) {
  namespace fs = std::filesystem;
  fs::create_directory("locks");
  fs::create_symlink("locks/PHONE.LCK", "PHONE.LCK");
  ASSERT_EQ(Run(Typed(Pass("Board"))), -1);
  EXPECT_TRUE(fs::is_symlink("PHONE.LCK"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("locks/PHONE.LCK")));
}

// Nodes may run as other users: the lock file the first add makes opens for whoever may change the
// directory file, whatever the umask of the node that made it.
TEST_F(AddEntryTest, ANewLockFileTakesThePermissionsOfTheDirectoryFile) {
  namespace fs = std::filesystem;
  mode_t umaskBefore = umask(022);
  for (fs::perms mode : {fs::perms(0666), fs::perms(0660), fs::perms(0600)}) {
    fake::Reset();
    fake::WriteFile("PHONE.LST", "OLD\r\n");
    fs::permissions("PHONE.LST", mode);
    ASSERT_EQ(Run(Typed(Pass("Board"))), -1);
    EXPECT_EQ(fs::status("PHONE.LCK").permissions(), mode) << static_cast<int>(mode);
  }
  umask(umaskBefore);
}

TEST_F(AddEntryTest, FileFailuresEndWithTheRuntimeReport) {
  const std::string before = "OLD\r\nLAST\x1a" + std::string(20, 'j');
  struct Case {
    const char* what;
    void (*prepare)();
    rlim_t room;  // the disk's room for the file's growth; 0: no limit
    int status;
    std::string report, failed, reason;  // the report, and the file and reason of the line after it
    bool asked;
  } cases[] = {
      {"a full disk shows at the write and leaves the file as it was",
       [] { fake::WriteFile("PHONE.LST", "OLD\r\nLAST\x1a" + std::string(20, 'j')); }, 10, 101,
       "Runtime error 101 at writing PHONE.LST.\n", "PHONE.LST", "File too large", true},
      {"a directory under the file's name, which is never opened", [] { std::filesystem::create_directory("PHONE.LST"); },
       0, 5, "Runtime error 005 at opening PHONE.LST.\n", "PHONE.LST", "Is a directory", false},
  };
  for (const Case& c : cases) {
    fake::Reset();
    c.prepare();
    {
      std::optional<fake::FileSizeLimit> full;
      if (c.room) full.emplace(before.size() + c.room);
      EXPECT_EQ(Run(Typed(Pass("Board"))), c.status) << c.what;
    }
    EXPECT_EQ(fake::TheConsole.messages, c.report + fake::FailureNote(c.failed, c.reason)) << c.what;
    EXPECT_EQ(!Sent().empty(), c.asked) << c.what;
    EXPECT_FALSE(Port.PortOpen) << c.what;
    if (c.room) {
      EXPECT_EQ(fake::ReadFile("PHONE.LST"), before) << c.what;
    }
  }
}

TEST_F(AddEntryTest, ALocalCallAsksAtTheKeyboard) {
  Settings = CallSettings{0, 0, 30, false, true};
  DirectoryPath = "PHONE.LST";
  fake::TheConsole.keyboard = {"Board", "", "212-555-1234", "2400", "24 hrs", "tnet", "y"};
  ASSERT_EQ(fake::RunUntilExit(AddEntry), -1);
  EXPECT_EQ(fake::ReadFile("PHONE.LST"),
            "BOARD" + Blanks(15) + "  212-555-1234  2400   24 HRS" + Blanks(19) + " TNET\r\n");
  EXPECT_TRUE(fake::TheCaller.sent.empty());
}

}  // namespace
