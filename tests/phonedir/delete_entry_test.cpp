// Deleting by name with a scripted caller: which lines the rewritten directory file keeps, byte for
// byte, and that the directory file is whole and no work file is left whatever happens.
#include "phonedir/delete_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text_file.h"
#include "tests/support/expected_screens.h"
#include "tests/phonedir/remote_call.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/filler_lines.h"

namespace {

namespace fs = std::filesystem;

using expect::Lines;

// A stored line of the given name.
std::string Board(const std::string& name, const std::string& system = "TANDNET") {
  // Only the name and system vary, so two stored lines differ just where a test needs it.
  return expect::Stored({name, "212-555-1234", "2400", "24 HOURS", system});
}

// The lock file PHONE.LCK, made by the first change and kept for good, is left out.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != "PHONE.LCK") names.push_back(entry.path().filename());
  // A directory_iterator gives its entries in no fixed order; sorted, they can be compared with a
  // literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// Each test begins with a call without ANSI. The tests that loop over cases start the call again
// for each one, because they compare everything sent, or every message, as a whole.
class DeleteTest : public ::testing::Test {
 protected:
  void SetUp() override { remote::StartCall(false); }

  // Choice 2 with the name typed and Enter; the exit status, or -1 back at the menu.
  int Delete(const std::string& typed) {
    // The keys are queued before the handler runs, so the question finds its answer waiting. Enter
    // is added here; a test about an unfinished answer has to queue its keys itself.
    fake::TheCaller.Type(typed + "\r");
    return fake::RunUntilExit(AskAndDeleteEntry);
  }
};

const std::string Central = Board("TANDNET CENTRAL");
const std::string Owl = Board("NIGHT OWL", "KORVO");
const std::string Harbour = Board("HARBOUR", "");
// The header of the first record of PHONE.DEL, made at the fake clock's time by a call that names
// neither its node nor its caller.
const std::string FirstRecord = "deleted 1 2027-01-02 09:05:07 node unknown by unknown\r\n";

TEST_F(DeleteTest, KeepsEveryLineWhoseFirstTwentyCharactersDiffer) {
  const std::string longTail(140, 'x');
  const struct Case {
    const char* what;
    std::string before;
    std::string typed;
    std::string after;
    std::vector<std::string> removed = {};  // PHONE.DEL's first record
  } cases[] = {
      {"every line of the name goes", Lines({Central, Owl, Central, Harbour}), "TANDNET CENTRAL", Lines({Owl, Harbour}),
       {Central, Central}},
      {"typed in lower case", Lines({Owl, Central}), "tandnet central", Lines({Owl}), {Central}},
      {"typed with trailing blanks", Lines({Central, Owl}), "TANDNET CENTRAL    ", Lines({Owl}), {Central}},
      {"a leading blank keeps it", Lines({Central}), " TANDNET CENTRAL", Lines({Central})},
      {"a prefix keeps it", Lines({Central}), "TANDNET", Lines({Central})},
      {"a longer name keeps it", Lines({Central}), "TANDNET CENTRALS", Lines({Central})},
      {"a stored lower-case name is never matched", Lines({Board("tandnet central")}), "tandnet central",
       Lines({Board("tandnet central")})},
      {"typed beyond 20 characters: the first 20 are the key", Lines({Board("TWENTY CHARACTERS AB"), Owl}),
       "twenty characters abcdef", Lines({Owl}), {Board("TWENTY CHARACTERS AB")}},
      {"an empty answer takes exactly the all-blank names", Lines({Board(""), "", "SHORT", Owl, Board(" X")}), "",
       Lines({"", "SHORT", Owl, Board(" X")}), {Board("")}},
      {"lines shorter than 20 stay; one of exactly 20 is the key",
       Lines({"TANDNET CENTRAL", "TANDNET CENTRAL    ", "TANDNET CENTRAL     ", Owl}), "tandnet central",
       Lines({"TANDNET CENTRAL", "TANDNET CENTRAL    ", Owl}), {"TANDNET CENTRAL     "}},
      {"nothing matches: rewritten with CR LF line ends", "ONE\rTWO\r\nTH\nREE\r\n", "NOBODY",
       Lines({"ONE", "TWO", "TH", "REE"})},
      {"bytes after a Ctrl-Z are not carried over", Lines({Owl, Central}) + "\x1a" + Lines({Harbour}), "NOBODY",
       Lines({Owl, Central})},
      {"a last line without CR LF gets one", Lines({Central}) + Owl, "NOBODY", Lines({Central, Owl})},
      {"an empty file stays empty", "", "TANDNET CENTRAL", ""},
      {"long lines are carried whole and dropped whole",
       Lines({Owl + longTail, Central + longTail, std::string(79, 'a'), std::string(80, 'b'), std::string(300, 'c')}),
       "TANDNET CENTRAL",
       Lines({Owl + longTail, std::string(79, 'a'), std::string(80, 'b'), std::string(300, 'c')}),
       {Central + longTail}},
      {"a Ctrl-Z within a long line ends the data there", Lines({Owl + longTail}) + Owl + longTail + "\x1a" + "tail",
       "NOBODY", Lines({Owl + longTail, Owl + longTail})},
  };
  for (const Case& c : cases) {
    remote::StartCall(false);
    fake::WriteFile("PHONE.LST", c.before);
    EXPECT_EQ(Delete(c.typed), -1) << c.what;
    EXPECT_EQ(fake::ReadFile("PHONE.LST"), c.after) << c.what;
    if (c.removed.empty()) {
      EXPECT_EQ(Names("."), std::vector<std::string>{"PHONE.LST"}) << c.what << ": no work file, no record";
    } else {
      EXPECT_EQ(Names("."), (std::vector<std::string>{"PHONE.DEL", "PHONE.LST"})) << c.what << ": no work file";
      EXPECT_EQ(fake::ReadFile("PHONE.DEL"), FirstRecord + Lines(c.removed)) << c.what << ": the lines as they stood";
    }
    EXPECT_EQ(fake::TheCaller.sent, expect::NamePrompt + expect::Echo(c.typed) + "\r\n\r\n") << c.what << ": nothing else is said";
  }
}

using filler::PlainLines;

TEST_F(DeleteTest, PlainLinesGoOverWholeBesideEveryOtherLineAtTheBlockBorders) {
  // Each file is plain lines of the head's size, then the case's own bytes; the plain lines stay.
  const size_t B = TextBlockSize;
  // The line `wide` cannot fit in one block. A whole `block` after the odd bytes keeps them amid
  // plain lines instead of at the end of the file.
  const std::string wide(B + 20, 'w'), block = PlainLines(B);
  const struct Case {
    const char* what;
    // The head decides where the border falls. B - 3 before "ab\r\n" puts a, b and CR in the last
    // three bytes of the block and LF first in the next; B - Central.size() - 2 ends the block
    // just after the CR LF of the name's line.
    size_t head;
    std::string before;
    std::string after;
  } cases[] = {
      {"the name's line across the border", B - 10, Lines({Central, Owl}), Lines({Owl})},
      {"the name's line first in the next block", B, Lines({Central, Owl}), Lines({Owl})},
      {"the name's line last in the block", B - Central.size() - 2, Lines({Central, Owl}), Lines({Owl})},
      {"a CR last in the block, its LF first in the next", B - 3, "ab\r\n" + Lines({Central, Owl}), Lines({"ab", Owl})},
      {"a bare LF last in the block", B - 3, "ab\n" + Lines({Owl}), Lines({"ab", Owl})},
      {"a bare LF first after the name's line", 100, Lines({Central}) + "\n" + block, Lines({""}) + block},
      {"a bare LF amid plain lines", 1000, "ab\ncd\r\n" + block, Lines({"ab", "cd"}) + block},
      {"a CR alone amid plain lines", 1000, "ab\rcd\r\n" + block, Lines({"ab", "cd"}) + block},
      {"LF CR amid plain lines", 1000, "ab\n\rcd\r\n" + block, Lines({"ab", "", "cd"}) + block},
      {"CR LF LF amid plain lines", 1000, "ab\r\n\ncd\r\n" + block, Lines({"ab", "", "cd"}) + block},
      {"a Ctrl-Z amid the block", 1000, Lines({Owl}) + "\x1a" + block, Lines({Owl})},
      {"a Ctrl-Z amid a plain line", 1000, "ab\x1a" "cd\r\n" + block, Lines({"ab"})},
      {"a Ctrl-Z first in the next block", B, "\x1a" + block, ""},
      {"a line longer than a block across the border", 1000, Lines({wide, Central, Owl}), Lines({wide, Owl})},
      {"the name amid a line keeps it", 1000, Lines({"xx" + Central, Owl}), Lines({"xx" + Central, Owl})},
      {"a last line without CR LF after plain blocks", 2 * B + 5, "end", Lines({"end"})},
  };
  for (const Case& c : cases) {
    remote::StartCall(false);
    fake::WriteFile("PHONE.LST", PlainLines(c.head) + c.before);
    EXPECT_EQ(Delete("TANDNET CENTRAL"), -1) << c.what;
    // Compared inside EXPECT_TRUE, a failure prints the name of the case and not two files of a
    // block or more.
    EXPECT_TRUE(fake::ReadFile("PHONE.LST") == PlainLines(c.head) + c.after) << c.what;
  }
}

// The search for the name and for a line end not in CR LF form looks at whole chunks, then byte by
// byte: a bare LF or CR ends the run wherever it falls in a chunk, also just past a chunk that only
// seemed to hold the name (its first letter, and the L fourteen bytes on).
TEST_F(DeleteTest, ALineEndNotInCrLfFormIsFoundAtEveryPlaceInAChunk) {
  const std::string block = PlainLines(TextBlockSize / 2), seeming = "T" + std::string(13, 'x') + "Lx";
  for (const char* end : {"\n", "\r"})
    for (size_t head = 1000; head < 1000 + 2 * platform::ScanChunk; head++) {
      remote::StartCall(false);
      fake::WriteFile("PHONE.LST", PlainLines(head) + seeming + end + "cd\r\n" + block);
      EXPECT_EQ(Delete("TANDNET CENTRAL"), -1) << head;
      EXPECT_TRUE(fake::ReadFile("PHONE.LST") == PlainLines(head) + Lines({seeming, "cd"}) + block) << head << " " << int(end[0]);
    }
}

TEST_F(DeleteTest, TheQuestionComesInWhiteBelowTheMenu) {
  // A caller with ANSI gets the colour sequence before the prompt; the cases without ANSI expect
  // the prompt alone.
  remote::StartCall(true);
  fake::WriteFile("PHONE.LST", Lines({Central}));
  EXPECT_EQ(Delete("x"), -1);
  EXPECT_EQ(fake::TheCaller.sent, expect::Colour('W') + expect::NamePrompt + "x\r\n\r\n");
  EXPECT_EQ(fake::TheConsole.clears, 0);
}

// Called directly, DeleteEntry takes the name as given: lower case matches nothing, so the
// upper-casing belongs to the question before it. The filling is its own: "NIGHT OWL" has 9
// characters and still matches the 20 stored ones.
TEST_F(DeleteTest, DeleteEntryComparesExactlyAndFillsTheNameItself) {
  fake::WriteFile("PHONE.LST", Lines({Central, Owl}));
  DeleteEntry("tandnet central");
  EXPECT_EQ(fake::ReadFile("PHONE.LST"), Lines({Central, Owl}));
  DeleteEntry("NIGHT OWL");
  EXPECT_EQ(fake::ReadFile("PHONE.LST"), Lines({Central}));
}

// The question is asked and answered even without a file, and then the menu returns with no error.
// Names passes over PHONE.LCK, so this shows only that neither a directory file nor a work file
// appears.
TEST_F(DeleteTest, NoDirectoryFileChangesAndCreatesNothing) {
  EXPECT_EQ(Delete("TANDNET CENTRAL"), -1);
  EXPECT_TRUE(Names(".").empty());
  EXPECT_EQ(fake::TheCaller.sent, expect::NamePrompt + std::string("TANDNET CENTRAL\r\n\r\n"));
}

// Only a regular file is a directory file: a folder under its name is never opened, and is no missing
// file either.
TEST_F(DeleteTest, AFolderUnderTheNameIsADeniedAccess) {
  fs::create_directory("PHONE.LST");
  EXPECT_EQ(Delete("TANDNET CENTRAL"), 5);
  EXPECT_EQ(Names("."), std::vector<std::string>{"PHONE.LST"});
  EXPECT_EQ(fake::TheConsole.messages,
            "Runtime error 005 at opening PHONE.LST.\n" + fake::FailureNote("PHONE.LST", "Is a directory"));
}

TEST_F(DeleteTest, ADirectoryFileFoundAlongPathIsRewrittenWhereItLies) {
  fs::path boards = fs::absolute("boards");
  fs::create_directory(boards);
  fake::WriteFile("boards/PHONE.LST", Lines({Central, Owl}));
  fake::WriteFile("TEMP.lst", "someone else's");
  const std::string path = boards / "PHONE.LST";
  DirectoryPath = path.c_str();
  EXPECT_EQ(Delete("night owl"), -1);
  EXPECT_EQ(fake::ReadFile("boards/PHONE.LST"), Lines({Central}));
  EXPECT_EQ(Names(boards), (std::vector<std::string>{"PHONE.DEL", "PHONE.LST"}));
  EXPECT_EQ(fake::ReadFile("boards/PHONE.DEL"), FirstRecord + Lines({Owl}));
  EXPECT_EQ(Names("."), (std::vector<std::string>{"TEMP.lst", "boards"}));
  EXPECT_EQ(fake::ReadFile("TEMP.lst"), "someone else's");
}

TEST_F(DeleteTest, NoDeleteWhenTheCarrierWentWhileTheNameWasTyped) {
  for (const char* typed : {"TANDNET", ""}) {
    remote::StartCall(false);
    // There is a line for either answer: the all-blank name for the empty one and TANDNET for the
    // other. Taking the broken-off answer as finished would delete one of them.
    const std::string before = Lines({Board(""), Board("TANDNET"), Owl});
    fake::WriteFile("PHONE.LST", before);
    // No Enter follows, so the question is still waiting when the carrier goes at 500 ms. The
    // helper Delete would have added one.
    fake::TheCaller.Type(typed);
    fake::TheCaller.carrierUntilMs = 500;
    EXPECT_EQ(fake::RunUntilExit(AskAndDeleteEntry), -1) << typed;
    EXPECT_EQ(fake::ReadFile("PHONE.LST"), before) << typed;
    EXPECT_EQ(Names("."), std::vector<std::string>{"PHONE.LST"}) << typed;
  }
}

// A failure before the rename takes the record back: PHONE.DEL is cut to the size it had, so that a
// retry records nothing twice.
TEST_F(DeleteTest, AFailureLeavesTheDirectoryFileAndPhoneDelAsTheyWereAndRemovesTheWorkFile) {
  const std::string small = Lines({Central, Owl});
  std::string large;
  for (int i = 0; i < 50; i++) large += Lines({Central, Owl, Owl, Owl});
  const std::string earlier = "deleted 1 2027-01-01 10:00:00 node 2 by SYSOP\r\n" + Lines({Board("GONE"), Board("GONE")});
  const struct Case {
    const char* what;
    std::function<void()> arrange;
    rlim_t room;  // the most any file may hold, as on a full disk; 0: no limit
    int status;
    const char* report;
    const char* failed;  // the file and the reason of the line after the report
    const char* reason;
    std::vector<std::string> left;
  } cases[] = {
      {"a write fails while copying", [&] { fake::WriteFile("PHONE.LST", large); }, 6000, 101,
       "Runtime error 101 at writing TEMP.lst.\n", "TEMP.lst", "File too large", {"PHONE.DEL", "PHONE.LST"}},
      {"the record fills the disk", [&] { fake::WriteFile("PHONE.LST", small); }, 40, 101,
       "Runtime error 101 at writing PHONE.DEL.\n", "PHONE.DEL", "File too large", {"PHONE.DEL", "PHONE.LST"}},
      {"the record fills the disk after earlier ones",
       [&] { fake::WriteFile("PHONE.LST", small); fake::WriteFile("PHONE.DEL", earlier); }, earlier.size() + 60, 101,
       "Runtime error 101 at writing PHONE.DEL.\n", "PHONE.DEL", "File too large", {"PHONE.DEL", "PHONE.LST"}},
      {"the work file cannot be made", [&] { fake::WriteFile("PHONE.LST", small); fs::create_directory("TEMP.lst"); },
       0, 5, "Runtime error 005 at creating TEMP.lst.\n", "TEMP.lst", "Is a directory", {"PHONE.LST", "TEMP.lst"}},
  };
  for (const Case& c : cases) {
    remote::StartCall(false);
    c.arrange();
    std::string before = fake::ReadFile("PHONE.LST");
    std::string deleted = fs::exists("PHONE.DEL") ? fake::ReadFile("PHONE.DEL") : "";
    std::optional<fake::FileSizeLimit> full;
    if (c.room) full.emplace(c.room);
    EXPECT_EQ(Delete("TANDNET CENTRAL"), c.status) << c.what;
    full.reset();
    EXPECT_EQ(fake::TheConsole.messages, c.report + fake::FailureNote(c.failed, c.reason)) << c.what;
    EXPECT_FALSE(Port.PortOpen) << c.what << ": the line is given back";
    EXPECT_EQ(Names("."), c.left) << c.what;
    EXPECT_EQ(fake::ReadFile("PHONE.LST"), before) << c.what;
    if (fs::exists("PHONE.DEL")) {
      EXPECT_EQ(fake::ReadFile("PHONE.DEL"), deleted) << c.what;
    }
  }
}

// The number follows the last one in the file, whoever wrote it; a header without a number (the DOS
// program's) counts one more than the one before it. A record cut short by a crash is ended before the
// next begins, and bytes after a Ctrl-Z are no part of the file.
TEST_F(DeleteTest, EachRecordIsNumberedOneAfterTheLast) {
  const std::string gone = Lines({Board("GONE")});
  const struct Case {
    const char* what;
    std::string before;
    std::string number;
    std::string kept;  // of before
  } cases[] = {
      {"after a numbered record", "deleted 7 2026-12-31 23:59:59 node 1 by SYSOP\r\n" + gone, "8", ""},
      {"after records without numbers",
       "deleted 7 2026-12-31 23:59:59 node 1 by A\r\n" + gone + "deleted 2027-01-01 08:00:00 node 2 by unknown\r\n" +
           gone + "deleted 2027-01-01 08:01:00 node 2 by unknown\r\n" + gone,
       "10", ""},
      {"after a restore mark", "deleted 3 2027-01-01 08:00:00 node 1 by A\r\n" + gone +
                                   "restored 4 2027-01-01 09:00:00 record 3 by root\r\n", "5", ""},
      {"a removed line that looks like a number is none", "deleted 2 2027-01-01 08:00:00 node 1 by A\r\n" +
                                                              Lines({Board("99 DELETED 98")}), "3", ""},
      {"after a record cut short", "deleted 4 2027-01-01 08:00:00 node 1 by A\r\nGONE    ", "5", "\r\n"},
      {"after a Ctrl-Z", "deleted 4 2027-01-01 08:00:00 node 1 by A\r\n" + gone + "\x1a" + "deleted 90", "5", ""},
      {"an empty file", "", "1", ""},
  };
  for (const Case& c : cases) {
    remote::StartCall(false);
    fake::WriteFile("PHONE.LST", Lines({Central, Owl}));
    fake::WriteFile("PHONE.DEL", c.before);
    EXPECT_EQ(Delete("TANDNET CENTRAL"), -1) << c.what;
    std::string data = c.before.substr(0, c.before.find('\x1a'));
    EXPECT_EQ(fake::ReadFile("PHONE.DEL"), data + c.kept + "deleted " + c.number +
                                               " 2027-01-02 09:05:07 node unknown by unknown\r\n" + Lines({Central}))
        << c.what;
  }
}

}  // namespace
