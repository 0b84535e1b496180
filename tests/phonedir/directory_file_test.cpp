// The stored line of an entry, cutting it back into fields, upper-casing, and reading the
// directory file line by line.
#include "phonedir/directory_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonedir/main.h"
#include "tests/support/fake_platform.h"

namespace {

// N is the capacity of the bounded text and is named by the caller; the size is narrowed to 16
// bits, which suits the short strings used here.
template <uint16_t N>
BoundedText<N> Text(const std::string& s) {
  return BoundedText<N>(s.data(), static_cast<uint16_t>(s.size()));
}

template <uint16_t N>
std::string Str(const BoundedText<N>& text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// An entry as plain strings, so that five fields compare in one step. The comparison is exact and
// padding counts: "2400 " and "2400" differ.
struct Fields {
  std::string name, phone, baud, hours, system;
  bool operator==(const Fields&) const = default;
};

Fields FieldsOf(const DirectoryEntry& entry) {
  return {Str(entry.Name), Str(entry.Phone), Str(entry.Baud), Str(entry.Hours), Str(entry.System)};
}

// gtest prints both sides of a failed comparison through this; the bars make trailing blanks
// visible.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << "[" << f.name << "|" << f.phone << "|" << f.baud << "|" << f.hours << "|" << f.system << "]";
}

// Field widths with their separators are 20+2, 12+2, 5+2 and 25+1, so the phone starts at column
// 23, the baud at 37, the hours at 44 and the system at 70.
TEST(DirectoryLineTest, FieldsStandInTheirColumnsAndSplitBack) {
  struct Case {
    const char* what;
    Fields stored;
    std::string line;
    std::string areaCode;  // columns 23-25
  } cases[] = {
      {"local number, no system",
       {"ABC                 ", "*   555-1234", "2400 ", std::string(25, ' '), ""},
       "ABC                   *   555-1234  2400   " + std::string(25, ' ') + " ",
       "*  "},
      {"long-distance number, a system of 8",
       {"THE 20 CHARACTER BBS", "212-555-1234", "14.4k", "24 HRS 7 DAYS            ", "TANDNET8"},
       "THE 20 CHARACTER BBS  212-555-1234  14.4k  24 HRS 7 DAYS             TANDNET8",
       "212"},
  };
  for (const Case& c : cases) {
    DirectoryEntry entry{Text<20>(c.stored.name), Text<12>(c.stored.phone), Text<5>(c.stored.baud),
                         Text<25>(c.stored.hours), Text<8>(c.stored.system)};
    DirectoryLine line = ComposeEntryLine(entry);
    EXPECT_EQ(Str(line), c.line) << c.what;
    // PhoneColumn counts from 1 and substr from 0, hence the minus one.
    EXPECT_EQ(Str(line).substr(PhoneColumn - 1, 3), c.areaCode) << c.what;
    EXPECT_EQ(FieldsOf(SplitEntryLine(line)), c.stored) << c.what;
  }
  // The system stands last: without one the line still keeps the blank in column 69, and a system
  // of 8 brings it to 77.
  EXPECT_EQ(cases[0].line.size(), 69u);
  EXPECT_EQ(cases[1].line.size(), 77u);
}

TEST(DirectoryLineTest, SplittingTakesWhatTheLineHoldsInEachColumn) {
  // The separator columns hold #, y, z and ! instead of blanks, so a split that is off by one
  // column pulls a marker into a field.
  const std::string full = "BOARD NAME HERE   xx##212-555-1234yy9600 zz24 HRS                   !SYSTEMXXtail";
  struct Case {
    const char* what;
    std::string line;
    Fields fields;
  } cases[] = {
      {"an empty line", "", {"", "", "", "", ""}},
      {"ending inside the phone field", "ABC                   *   555-", {"ABC                 ", "*   555-", "", "", ""}},
      {"77 characters, separators not looked at", full.substr(0, 77),
       {"BOARD NAME HERE   xx", "212-555-1234", "9600 ", "24 HRS                   ", "SYSTEMXX"}},
      {"characters after column 77 ignored", full.substr(0, 79),
       {"BOARD NAME HERE   xx", "212-555-1234", "9600 ", "24 HRS                   ", "SYSTEMXX"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldsOf(SplitEntryLine(Text<79>(c.line))), c.fields) << c.what;
}

TEST(DirectoryLineTest, UpperTextChangesOnlyAToZ) {
  EXPECT_TRUE(UpperText(BoundedText<30>()).Empty());
  // The backquote, {, @ and [ are the ASCII neighbours of a, z, A and Z; a range wrong by one at
  // either end would change one of them or miss a letter.
  EXPECT_EQ(Str(UpperText(BoundedText<30>("board 9-1 {a}z`@["))), "BOARD 9-1 {A}Z`@[");
  // Code page 437 has accented letters up there: they stay as typed.
  for (int start = 128; start < 256; start += 30) {
    BoundedText<30> high;
    for (int c = start; c < start + 30 && c < 256; c++) high.Append(static_cast<uint8_t>(c));
    EXPECT_TRUE(UpperText(high) == high) << start;
  }
}

TEST(DirectoryFileTest, ReadsLinesByTheTextFileRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a line of 100 characters keeps 79", std::string(100, 'x') + "\r\nNEXT\r\n", {std::string(79, 'x'), "NEXT"}},
      {"a Ctrl-Z in the middle ends the directory", "ONE\r\nTW\x1aO\r\nTHREE\r\n", {"ONE", "TW"}},
      {"a bare LF ends a line as CR LF does", "ONE\nTWO\r\nTHREE\n", {"ONE", "TWO", "THREE"}},
  };
  for (const Case& c : cases) {
    fake::Reset();
    DirectoryPath = "PHONE.LST";
    fake::WriteFile("PHONE.LST", c.bytes);
    TextFile file;
    ASSERT_TRUE(OpenDirectoryForReading(file)) << c.what;
    std::vector<std::string> lines;
    while (!DirectoryAtEnd(file)) {
      // EntryLine is a shared buffer that the next read overwrites, so the text is copied out
      // before the loop goes on.
      ReadDirectoryLine(file, EntryLine);
      lines.push_back(Str(EntryLine));
    }
    CloseDirectory(file);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

// Nothing is written after the reset, so the opening has to report false and leave the decision to
// its caller.
TEST(DirectoryFileTest, AMissingFileIsAHandledOpening) {
  fake::Reset();
  DirectoryPath = "PHONE.LST";
  TextFile file;
  EXPECT_FALSE(OpenDirectoryForReading(file));
}

}  // namespace
