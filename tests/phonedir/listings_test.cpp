// The listings of menu choices 3 to 6 with a scripted caller: every byte sent is compared with the
// expected screen.
#include "phonedir/listings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/dialogue.h"
#include "tests/support/expected_screens.h"
#include "tests/phonedir/remote_call.h"

namespace {

using namespace expect;

// Wraps raw bytes as a stored line, so a row can be tested through SplitEntryLine without a
// directory file.
DirectoryLine Line(const std::string& bytes) {
  return DirectoryLine(bytes.data(), static_cast<uint16_t>(bytes.size()));
}

// Each test runs a handler against a scripted call and builds the expected bytes with `screen`,
// which has to be in the same form, plain or ANSI, as the call.
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(false); }

  // Sets the call and the expectation together, so the two cannot disagree about ANSI. Tests that
  // start again inside a loop write their directory after this, not before.
  void Start(bool ansi) {
    remote::StartCall(ansi);
    screen = Screen{ansi};
  }

  void WriteBoards(const std::vector<Board>& boards) {
    std::vector<std::string> lines;
    for (const Board& b : boards) lines.push_back(Stored(b));
    WriteDirectory(lines);
  }

  void WriteDirectory(const std::vector<std::string>& lines) {
    fake::WriteFile("PHONE.LST", Lines(lines));
  }

  // Runs a handler with the caller's keys typed ahead; the exit status, or -1 back at the menu.
  int Run(void (*handler)(), const std::string& keys) {
    // The keys must hold an answer, with its carriage return, for each prompt the handler will
    // reach, in that order. What was sent earlier in the same call is not cleared here, so a test
    // that runs twice clears it itself.
    fake::TheCaller.Type(keys);
    return fake::RunUntilExit(handler);
  }

  // A starting value only: SetUp replaces it through Start before the test body runs.
  Screen screen{false};
};

TEST_F(ListingTest, HeaderBoxIn77ColumnsInBothForms) {
  std::string plain;
  // The plain form goes first, so that its text is kept in `plain` and the coloured bytes are
  // still in `sent` when the loop ends.
  for (bool ansi : {false, true}) {
    Start(ansi);
    ShowListHeader();
    EXPECT_EQ(fake::TheCaller.sent, screen.Header()) << "ansi " << ansi;
    if (!ansi) plain = fake::TheCaller.sent;
  }
  // What shows of the coloured form is the plain form.
  std::string visible;
  // An escape sequence is skipped by moving to its closing 'm', and the loop's own step then
  // passes that letter. This relies on the header holding colour sequences, which end in 'm'.
  for (size_t i = 0; i < fake::TheCaller.sent.size(); i++) {
    if (fake::TheCaller.sent[i] != '\x1b') visible += fake::TheCaller.sent[i];
    else i = fake::TheCaller.sent.find('m', i);
  }
  EXPECT_EQ(visible, plain);
  std::string top = plain.substr(0, plain.find("\r\n"));
  // The second line starts after the first and its CR LF, at offset 79 when the top is 77 wide,
  // and runs up to the next CR LF. The offsets checked below count from 0.
  std::string heading = plain.substr(top.size() + 2, plain.find("\r\n", top.size() + 2) - top.size() - 2);
  EXPECT_EQ(top.size(), 77u);
  EXPECT_EQ(heading.size(), 77u);
  EXPECT_EQ(heading.find("Name"), 7u);
  EXPECT_EQ(heading.find("Telephone"), 21u);
  EXPECT_EQ(heading.find("Max Baud"), 33u);
  EXPECT_EQ(heading.find("Operating Times"), 44u);
  EXPECT_EQ(heading.find("System"), 68u);
}

TEST_F(ListingTest, RowShowsTheFieldsWithTwoBlanksBeforeTheSystem) {
  const Board board{"TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET"};
  for (bool ansi : {false, true}) {
    Start(ansi);
    ShowEntryRow(SplitEntryLine(Line(Stored(board))));
    EXPECT_EQ(fake::TheCaller.sent, screen.Row(board)) << "ansi " << ansi;
  }
  Start(false);
  // Fields without text leave just the separators: four gaps of two blanks, 8 in all. ShowEntryRow
  // therefore does not pad; the widths come from the split line.
  ShowEntryRow(DirectoryEntry{});
  EXPECT_EQ(fake::TheCaller.sent, "        \r\n");
  Start(false);
  ShowEntryRow(SplitEntryLine(Line(Stored({"TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET8"}))));
  // A full row is 20+2+12+2+5+2+25+2+8 = 78 characters, one more than the stored line, which has a
  // single blank before the system. The other 2 are CR LF.
  EXPECT_EQ(fake::TheCaller.sent.size(), 78u + 2);
}

TEST_F(ListingTest, ARowShowsControlBytesOfAStoredLineAsStandIns) {
  // The last escape byte is written apart from its "c", since c is a hex digit and would be read
  // as part of the same escape. The two high bytes are appended after the system, which ends the
  // line, and so belong to that field.
  const std::string line = Stored({"EVIL\x1b[2J\x07", "*   555-0001", "24\x7f", "\x0c\x1b[1;1H", "\x1b" "c"}) + "\x80\xFF";
  WriteDirectory({line});
  ASSERT_EQ(Run(ListAllEntries, "m\r"), -1);
  // Each control byte, 0x7F included, becomes one dot, so the columns keep their width: "24\x7f"
  // padded to five shows as "24.  ". Bytes from 0x80 up pass unchanged.
  std::string expected = screen.Clear() + screen.Header() +
                         screen.Row(Padded("EVIL.[2J.", 20), "*   555-0001", "24.  ", Padded("..[1;1H", 25), ".c\x80\xFF") +
                         screen.End("m");
  EXPECT_EQ(fake::TheCaller.sent, expected);
  EXPECT_EQ(fake::TheConsole.echo, expected) << "the sysop's screen sees the same";
}

// The file for the matching rules: the stored lines and what each shows as a row.
struct Listed {
  std::string line, row;
};
// The rows depend on the form of the screen, so the list is built anew for each call. The cases
// below name entries by their index here; a line put in the middle would shift those numbers.
std::vector<Listed> MatchingFile(const Screen& s) {
  auto board = [&](const Board& b) { return Listed{Stored(b), s.Row(b)}; };
  return {
      board({"TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET"}),       // 0
      board({"NIGHT OWL", "*   555-9876", "9600", "MON-FRI 8PM-6AM", "KORVO"}),        // 1
      board({"HARBOUR 555", "415-321-0000", "1200", "WEEKENDS", ""}),                  // 2
      board({"RIVERSIDE", "213-444-1212", "300", "OPEN 555 NIGHTS", "ORBIT"}),         // 3
      board({"lower board", "212-000-0000", "2400", "any time", "tandnet"}),           // 4: not by the add dialogue
      {"", s.Row("", "", "", "", "")},                                                 // 5
      {"SHORT LINE", s.Row("SHORT LINE", "", "", "", "")},                             // 6
      board({"LONG TYPE", "312-555-0000", "14400", "DAILY", "ABCDEFGHIJ"}),            // 7: 79 characters
      {Stored({"BAD\x1b[2JBOARD", "*   555-0001", "2400", "NIGHTS", "KORVO"}),          // 8
       s.Row(Padded("BAD.[2JBOARD", 20), "*   555-0001", "2400 ", Padded("NIGHTS", 25), "KORVO")},
  };
}

// Typed text is upper-cased and the stored line is taken as it is, so "tandnet" finds entry 0 but
// not entry 4, which is stored in lower case. Search looks anywhere in the line; area code and
// board type must match whole. Typing "abcdefghiJ" is cut to ABCDEFGHI and equals the first nine
// characters of entry 7's type, while ABCDEFGH is one short and finds nothing.
TEST_F(ListingTest, EachKindMatchesTheStoredLineAsWritten) {
  const struct Case {
    const char* what;
    void (*handler)();
    const char* prompt;  // nullptr: no question
    std::string typed;
    std::vector<int> shown;
  } cases[] = {
      {"all", ListAllEntries, nullptr, "", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"empty search: every line that is not empty", SearchEntries, SearchPrompt, "", {0, 1, 2, 3, 4, 6, 7, 8}},
      {"555 in the phone, name or hours columns", SearchEntries, SearchPrompt, "555", {0, 1, 2, 3, 7, 8}},
      {"lower-case search text is upper-cased, the line is not", SearchEntries, SearchPrompt, "tandnet", {0}},
      {"across field borders", SearchEntries, SearchPrompt, "central       212", {0}},
      {"a typed escape byte finds the stored one", SearchEntries, SearchPrompt, "\x1b[2j", {8}},
      {"area code", ListByAreaCode, AreaPrompt, "212", {0, 4}},
      {"local numbers", ListByAreaCode, AreaPrompt, "*", {1, 8}},
      {"asterisk and blank finds nothing", ListByAreaCode, AreaPrompt, "* ", {}},
      {"four characters are cut to three", ListByAreaCode, AreaPrompt, "2125", {0, 4}},
      {"empty area code: the lines that end before column 23", ListByAreaCode, AreaPrompt, "", {5, 6}},
      {"board type", ListByBoardType, TypePrompt, "TANDNET", {0}},
      {"board type in lower case", ListByBoardType, TypePrompt, "tandnet", {0}},
      {"board type with a trailing blank", ListByBoardType, TypePrompt, "tandnet ", {}},
      {"empty board type: nothing from column 70", ListByBoardType, TypePrompt, "", {2, 5, 6}},
      {"board type cut to nine", ListByBoardType, TypePrompt, "abcdefghiJ", {7}},
      {"eight of a longer board type", ListByBoardType, TypePrompt, "ABCDEFGH", {}},
  };
  for (bool ansi : {false, true}) {
    for (const Case& c : cases) {
      Start(ansi);
      // Comes after Start, because that call sets the form in which the expected rows are drawn.
      std::vector<Listed> file = MatchingFile(screen);
      std::vector<std::string> lines;
      for (const Listed& l : file) lines.push_back(l.line);
      WriteDirectory(lines);
      std::string expected = c.prompt ? screen.Question(c.prompt, c.typed) : "";
      expected += screen.Clear() + screen.Header();
      for (int i : c.shown) expected += file[i].row;
      expected += screen.End("m");
      // A handler without a question gets no answer line, or the stray carriage return would be
      // taken as the reply at the end of the listing. Nine rows at most stay below a page break,
      // so "m" is the one further key.
      EXPECT_EQ(Run(c.handler, c.typed + (c.prompt ? "\r" : "") + "m\r"), -1) << c.what;
      EXPECT_EQ(fake::TheCaller.sent, expected) << c.what << (ansi ? " (ansi)" : "");
    }
  }
}

// Boards of area 212, each after `others` lines of area 415.
std::vector<Board> Boards(int count, int others = 0) {
  std::vector<Board> boards;
  // The numbering ignores the lines of area 415, so Boards(16) is also the expected result of an
  // area 212 listing over Boards(16, 2).
  for (int i = 0; i < count; i++) {
    for (int j = 0; j < others; j++) boards.push_back({"ELSEWHERE", "415-555-0000", "2400", "", "KORVO"});
    boards.push_back({"BOARD " + std::to_string(i + 1), "212-555-0000", "2400", "24 HOURS", "TANDNET"});
  }
  return boards;
}

TEST_F(ListingTest, FifteenRowsToAPage) {
  const struct Case {
    const char* what;
    int count, others;
    void (*handler)();
    std::string question;  // what the caller types before the listing
  } cases[] = {
      {"exactly 15: the next page is the header alone", 15, 0, ListAllEntries, ""},
      {"16: the second page holds one row", 16, 0, ListAllEntries, ""},
      {"31: three pages", 31, 0, ListAllEntries, ""},
      {"lines that do not match are not counted", 16, 2, ListByAreaCode, "212"},
  };
  for (bool ansi : {false, true}) {
    for (const Case& c : cases) {
      Start(ansi);
      WriteBoards(Boards(c.count, c.others));
      // A break follows each full page, even when no row is left: 15 and 16 rows give one break,
      // 31 give two. In the last case the file has 48 lines, but the 16 that match give one break.
      std::vector<std::string> breaks(c.count / 15, "y");
      std::string keys = c.question.empty() ? "" : c.question + "\r";
      for (const std::string& answer : breaks) keys += answer + "\r";
      EXPECT_EQ(Run(c.handler, keys + "M\r"), -1) << c.what;
      std::string question = c.question.empty() ? "" : screen.Question(AreaPrompt, c.question);
      EXPECT_EQ(fake::TheCaller.sent, question + screen.Listing(Boards(c.count), breaks, "M"))
          << c.what << (ansi ? " (ansi)" : "");
    }
  }
}

TEST_F(ListingTest, ASearchOverManyBlocksShowsTheLinesThatHoldTheText) {
  // Over several file blocks: the boards that hold the text among many that do not, lines that hold
  // it only past their 79th byte, and more after a Ctrl-Z, where the data ends.
  std::vector<Board> shown;
  std::string file;
  // The loop runs until the file is larger than four blocks. Lines of differing length and mixed
  // line ends let block borders fall at varied places within a line.
  for (int i = 0; file.size() <= 4 * TextBlockSize; i++) {
    Board board{"BOARD " + std::to_string(i), "212-555-0000", "2400", "24 HOURS", "TANDNET"};
    // The two remainders cannot meet in one board: i would have to end in 3 and in 5.
    if (i % 170 == 3) board.name = "QUILL " + std::to_string(i);
    // The system starts at column 70, so QUILL would begin at column 78 and the 79 characters kept
    // end in "QU". The board must not be listed.
    if (i % 230 == 5) board.system = "TANDNETXQUILL";
    if (board.name.starts_with("QUILL")) shown.push_back(board);
    file += Stored(board) + (i % 3 ? "\r\n" : "\n");
    // Here the text starts right after the 79th character; a search over the raw bytes of the file
    // would find it wrongly.
    if (i % 400 == 7) file += std::string(79, 'x') + "QUILL\r\n";
  }
  file += "\x1a" + Lines({Stored({"QUILL AFTER THE END", "212-555-0000", "2400", "", ""})});
  fake::WriteFile("PHONE.LST", file);
  std::vector<std::string> breaks(shown.size() / 15, "y");
  std::string keys = "quill\r";
  for (const std::string& answer : breaks) keys += answer + "\r";
  EXPECT_EQ(Run(SearchEntries, keys + "m\r"), -1);
  EXPECT_EQ(fake::TheCaller.sent, screen.Question(SearchPrompt, "quill") + screen.Listing(shown, breaks));
}

TEST_F(ListingTest, DecliningAtAPageBreakClosesTheFileAndReturns) {
  WriteBoards(Boards(20));
  // Counted before the first run: a handler that returned with the directory still open would
  // raise the number.
  int before = remote::OpenDescriptors();
  for (const char* answer : {"n", "", "x", "n"}) {
    // The runs share one call, so the bytes of the run before have to go first.
    fake::TheCaller.sent.clear();
    EXPECT_EQ(Run(ListAllEntries, std::string(answer) + "\r"), -1) << answer;
    EXPECT_EQ(fake::TheCaller.sent, screen.Listing(Boards(20), {answer})) << answer;
    EXPECT_EQ(remote::OpenDescriptors(), before) << answer;
  }
}

TEST_F(ListingTest, NoDirectoryFileSaysSoBeforeAnyQuestion) {
  for (void (*handler)() : {ListAllEntries, ListByAreaCode, ListByBoardType, SearchEntries}) {
    Start(false);
    EXPECT_EQ(Run(handler, "212\r"), -1);
    EXPECT_EQ(fake::TheCaller.sent, "No listings available\r\n");
    // The prompt now receives the "212" typed ahead, which shows that the handler left it in the
    // queue.
    EXPECT_TRUE(PromptLine("") == BoundedText<3>("212")) << "no key was taken";
  }
}

// Unlike an absent file, an empty one counts as a listing: the header appears, then the question
// at the end, with no row between.
TEST_F(ListingTest, AnEmptyFileGoesStraightToTheEnd) {
  fake::WriteFile("PHONE.LST", "");
  EXPECT_EQ(Run(ListAllEntries, "m\r"), -1);
  EXPECT_EQ(fake::TheCaller.sent, screen.Listing({}));
}

TEST_F(ListingTest, AnythingButMAtTheEndLeavesTheDoor) {
  const struct Case {
    std::string key;
    int status;
  } cases[] = {{"m", -1}, {"M", -1}, {"e", 0}, {"x", 0}, {"", 0}};
  int before = remote::OpenDescriptors();
  for (const Case& c : cases) {
    Start(false);
    WriteBoards(Boards(1));
    EXPECT_EQ(Run(ListAllEntries, c.key + "\r"), c.status) << c.key;
    EXPECT_EQ(fake::TheCaller.sent, screen.Listing(Boards(1), {}, c.key));
    // Status -1 means the handler returned to the menu with the port still open; status 0 means
    // the door was left, with the port closed by then.
    EXPECT_EQ(Port.PortOpen, c.status != 0) << "the port is given back before the exit";
    EXPECT_EQ(remote::OpenDescriptors(), before) << c.key;
  }
}

TEST_F(ListingTest, ALostCarrierEndsThePageOrTheDoor) {
  WriteBoards(Boards(16));
  // The carrier goes at the page break: the blank it gives goes back to the menu, and the line end
  // that would close the prompt is not sent.
  fake::TheCaller.Type("212\r");
  // The carrier lasts long enough for the search answer, which matches the phone of all 16 boards,
  // and is gone when the question after row 15 waits for a key.
  fake::TheCaller.carrierUntilMs = 1000;
  EXPECT_EQ(fake::RunUntilExit(SearchEntries), -1);
  std::string whole = screen.Question(SearchPrompt, "212") + screen.Listing(Boards(16), {""});
  // The expected text is that of an empty answer, less its last two bytes, the CR LF.
  EXPECT_EQ(fake::TheCaller.sent, whole.substr(0, whole.size() - 2));

  Start(false);
  WriteBoards(Boards(1));
  // With one board there is no page break, so the first question to meet the lost carrier is the
  // one at the end, where a blank is not M.
  fake::TheCaller.carrierUntilMs = 0;
  EXPECT_EQ(fake::RunUntilExit(ListAllEntries), 0) << "the blank at the end leaves the door";
}

TEST_F(ListingTest, WithoutAnsiNoEscapeByteIsSent) {
  // This gives 32 lines, 16 of each area. The full listing therefore passes two page breaks, the
  // three that pick area 212's boards pass one, and "*" matches nothing and goes straight to the
  // end.
  WriteBoards(Boards(16, 1));
  const struct {
    void (*handler)();
    const char* keys;
  } runs[] = {{ListAllEntries, "y\ry\rm\r"}, {SearchEntries, "board\ry\rm\r"}, {ListByAreaCode, "212\ry\rm\r"},
              {ListByBoardType, "tandnet\ry\rm\r"}, {ListByAreaCode, "*\rm\r"}};
  for (const auto& run : runs) {
    fake::TheCaller.sent.clear();
    EXPECT_EQ(Run(run.handler, run.keys), -1) << run.keys;
    // Shows that the run got to the end of its listing, so the check for escape bytes covers the
    // page breaks and the closing lines too.
    EXPECT_NE(fake::TheCaller.sent.find("END OF FILE"), std::string::npos) << run.keys;
    EXPECT_EQ(fake::TheCaller.sent.find('\x1b'), std::string::npos) << run.keys;
  }
}

}  // namespace
