// The DOS text-file rules and the bounded text they read into.
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"
#include "tests/support/file_size_limit.h"

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }

  // Every line up to the end of the data, each read into a text of N.
  template <uint16_t N>
  std::vector<std::string> ReadAll(const std::string& bytes, LineEnds lineEnds = LineEnds::CrOnly) {
    fake::WriteFile("T.TXT", bytes);
    TextFile file;
    EXPECT_EQ(TextOpenRead(file, "T.TXT", lineEnds), 0);
    std::vector<std::string> lines;
    for (;;) {
      bool atEnd = false;
      EXPECT_EQ(TextAtEnd(file, &atEnd), 0);
      if (atEnd) break;
      BoundedText<N> line;
      EXPECT_EQ(TextReadLine(file, line), 0);
      lines.emplace_back(reinterpret_cast<const char*>(line.chars), line.length);
    }
    EXPECT_EQ(TextClose(file), 0);
    return lines;
  }
};

using Lines = std::vector<std::string>;

// Appends "new" as a line to a file of before read with lineEnds; the file afterwards. The opening
// itself changes nothing.
std::string AppendNew(const std::string& before, LineEnds lineEnds = LineEnds::CrOnly) {
  fake::WriteFile("T.TXT", before);
  TextFile file;
  EXPECT_EQ(TextOpenReadWrite(file, "T.TXT", lineEnds), 0);
  EXPECT_EQ(fake::ReadFile("T.TXT"), before) << "the opening changes nothing";
  EXPECT_EQ(TextAppendLine(file, BoundedText<79>("new")), 0);
  EXPECT_EQ(TextClose(file), 0);
  return fake::ReadFile("T.TXT");
}

TEST(BoundedTextTest, KeepsTheFirstNBytesSilently) {
  BoundedText<5> text("115200");
  EXPECT_EQ(text.Length(), 5);
  EXPECT_TRUE(text == BoundedText<5>("11520"));
  text.Append('x');
  EXPECT_EQ(text.Length(), 5);
  BoundedText<3> cut = BoundedText<79>("abcdef");
  EXPECT_TRUE(cut == BoundedText<3>("abc"));
  BoundedText<255> longest;
  for (int i = 0; i < 300; i++) longest.Append('a');
  EXPECT_EQ(longest.Length(), 255);
}

TEST(BoundedTextTest, PadsWithBlanksUpToTheWidth) {
  BoundedText<20> name("BBS");
  name.PadTo(20);
  EXPECT_TRUE(name == BoundedText<20>("BBS                 "));
  name.PadTo(25);
  EXPECT_EQ(name.Length(), 20);
}

TEST_F(TextFileTest, LineEndsFollowTheDosRules) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"a bare CR ends a line", "one\rtwo", {"one", "two"}},
      {"only one LF belongs to the CR", "one\r\n\ntwo\r\n", {"one", "\ntwo"}},
      {"bare LFs are ordinary bytes", "one\ntwo\n", {"one\ntwo\n"}},
      {"a last line without a line end", "one\r\ntwo", {"one", "two"}},
      {"an empty line", "\r\n\r\nx", {"", "", "x"}},
      {"a Ctrl-Z ends the data", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
      {"a Ctrl-Z at the start", "\x1a" "one\r\n", {}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll<79>(c.bytes), c.lines) << c.what;
}

TEST_F(TextFileTest, ABareLfEndsALineWhenAsked) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"bare LF lines", "one\ntwo\n", {"one", "two"}},
      {"CR LF is still one line end", "one\r\ntwo\r\n", {"one", "two"}},
      {"a bare CR", "one\rtwo", {"one", "two"}},
      {"mixed", "one\ntwo\r\nthree\rfour\n", {"one", "two", "three", "four"}},
      {"LF CR is two line ends", "one\n\rtwo", {"one", "", "two"}},
      {"LF LF is an empty line", "one\n\ntwo", {"one", "", "two"}},
      {"a Ctrl-Z still ends the data", "one\ntw\x1ao\n", {"one", "tw"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll<79>(c.bytes, LineEnds::CrOrLf), c.lines) << c.what;
  // The skip of an overlong line stops at its bare LF.
  EXPECT_EQ(ReadAll<3>("abcdef\nghi\n", LineEnds::CrOrLf), (Lines{"abc", "ghi"}));
  // Across a block border: the LF that follows a CR in the next block still belongs to it.
  std::string a(TextBlockSize - 1, 'a');
  EXPECT_EQ(ReadAll<255>(a + "\r\nb\n", LineEnds::CrOrLf), (Lines{a.substr(0, 255), "b"}));
}

TEST_F(TextFileTest, LineEndsAreFoundWhereverTheyLie) {
  // Lines of every length up to two search chunks, each with a tab (a control byte that ends
  // nothing) in the middle, in both line-end modes; a bare LF is a line's byte when only CR ends one.
  for (uint16_t length = 1; length < 2 * platform::ScanChunk; length++) {
    std::string line(length, 'x');
    line[length / 2] = '\t';
    std::string bytes = line + "\r\n" + line + "\n" + line + "\r" + line + "\x1a" + line;
    EXPECT_EQ(ReadAll<255>(bytes, LineEnds::CrOrLf), (Lines{line, line, line, line})) << length;
    EXPECT_EQ(ReadAll<255>(bytes), (Lines{line, line + "\n" + line, line})) << length;
  }
}

TEST_F(TextFileTest, ABoundedReadSkipsTheRestOfTheLine) {
  std::string hundred(100, 'x');
  EXPECT_EQ(ReadAll<79>(hundred + "\r\nnext\r\n"), (Lines{std::string(79, 'x'), "next"}));
  EXPECT_EQ(ReadAll<5>("115200\r\n2400\r\n"), (Lines{"11520", "2400"}));
  // A Ctrl-Z stops the skip and stays unread.
  EXPECT_EQ(ReadAll<3>("abcdef\x1aghi\r\n"), (Lines{"abc"}));
}

TEST_F(TextFileTest, LinesAcrossBlockBordersReadWhole) {
  // CR as the last byte of one block and its LF the first of the next.
  std::string a(200, 'a'), b(200, 'b'), c(TextBlockSize - 405, 'c');
  EXPECT_EQ(ReadAll<255>(a + "\r\n" + b + "\r\n" + c + "\r\nz"), (Lines{a, b, c.substr(0, 255), "z"}));
  std::string many;
  Lines expected;
  for (int i = 0; i < 300; i++) {
    many += "line " + std::to_string(i) + "\r\n";
    expected.push_back("line " + std::to_string(i));
  }
  EXPECT_EQ(ReadAll<79>(many), expected);
}

TEST_F(TextFileTest, ReadingOnAtTheEndGivesEmptyLines) {
  fake::WriteFile("T.TXT", "a\x1a");
  TextFile file;
  ASSERT_EQ(TextOpenRead(file, "T.TXT"), 0);
  BoundedText<9> line;
  for (const char* want : {"a", "", ""}) {
    ASSERT_EQ(TextReadLine(file, line), 0);
    EXPECT_TRUE(line == BoundedText<9>(want, static_cast<uint16_t>(strlen(want)))) << want;
  }
  TextClose(file);
}

TEST_F(TextFileTest, CreatingEmptiesAndWritesCrLf) {
  fake::WriteFile("T.TXT", "old contents\r\n");
  TextFile file;
  ASSERT_EQ(TextCreate(file, "T.TXT"), 0);
  ASSERT_EQ(TextWriteLine(file, BoundedText<9>("new")), 0);
  ASSERT_EQ(TextClose(file), 0);
  EXPECT_EQ(fake::ReadFile("T.TXT"), "new\r\n");
}

TEST_F(TextFileTest, AnAppendedLineGoesWhereTheDataEnds) {
  const std::string junk(300, 'j');
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"no Ctrl-Z", "a\r\n", "a\r\nnew\r\n"},
      {"an empty file", "", "new\r\n"},
      {"a final Ctrl-Z", "a\r\n\x1a", "a\r\nnew\r\n"},
      {"cut at the first of several", "a\r\n\x1a" "b\x1a", "a\r\nnew\r\n"},
      {"a Ctrl-Z at the start, before a long tail", "\x1a" + junk + "\r\n", "new\r\n"},
      {"a Ctrl-Z blocks into the file", junk + "\r\n" + junk + "\r\n\x1a" + junk,
       junk + "\r\n" + junk + "\r\nnew\r\n"},
      {"an open last line gets its CR LF", "a\r\nb", "a\r\nb\r\nnew\r\n"},
      {"an open last line before a Ctrl-Z", "a\r\nb\x1a" + junk, "a\r\nb\r\nnew\r\n"},
      {"a bare CR ends the line", "a\r", "a\rnew\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppendNew(c.before), c.after) << c.what;
}

TEST_F(TextFileTest, TheLastLineIsOpenByTheLineEndsOfTheFile) {
  struct Case {
    const char* what;
    std::string before;
    LineEnds lineEnds;
    std::string after;
  } cases[] = {
      {"a bare LF is no line end", "a\n", LineEnds::CrOnly, "a\n\r\nnew\r\n"},
      {"a bare LF ends the line", "a\n", LineEnds::CrOrLf, "a\nnew\r\n"},
      {"CR LF", "a\r\n", LineEnds::CrOrLf, "a\r\nnew\r\n"},
      {"a bare LF before a Ctrl-Z", "a\n\x1a", LineEnds::CrOrLf, "a\nnew\r\n"},
      {"an open line", "a\nb", LineEnds::CrOrLf, "a\nb\r\nnew\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppendNew(c.before, c.lineEnds), c.after) << c.what;
  }
}

TEST_F(TextFileTest, AFailedAppendLeavesTheFileAsItWas) {
  // The line runs past the limit in every case; the write stops partway.
  const std::string line(79, 'n');
  for (const std::string& before :
       {std::string("a\r\n"), std::string("a\r\nb"), std::string("a\r\n\x1a" "b"), "a\r\n\x1a" + std::string(40, 'j'), std::string()}) {
    fake::WriteFile("T.TXT", before);
    TextFile file;
    ASSERT_EQ(TextOpenReadWrite(file, "T.TXT"), 0);
    {
      fake::FileSizeLimit full(before.size() + 8);
      EXPECT_EQ(TextAppendLine(file, BoundedText<79>(line.data(), 79)), platform::ErrDiskWrite) << before;
    }
    ASSERT_EQ(TextClose(file), 0);
    EXPECT_EQ(fake::ReadFile("T.TXT"), before);
  }
}

TEST_F(TextFileTest, FailuresAreDosErrorNumbers) {
  TextFile file;
  EXPECT_EQ(TextOpenRead(file, "MISSING.TXT"), platform::ErrFileNotFound);
  EXPECT_EQ(TextOpenRead(file, "NO/SUCH/DIR.TXT"), platform::ErrFileNotFound);
  EXPECT_EQ(TextOpenReadWrite(file, "MISSING.TXT"), platform::ErrFileNotFound);
  EXPECT_EQ(TextCreate(file, "/proc/no-such-place/X"), platform::ErrFileNotFound);
}

TEST_F(TextFileTest, AFullDiskShowsAtTheWriteOrTheClose) {
  TextFile file;
  ASSERT_EQ(TextCreate(file, "T.TXT"), 0);
  fake::FileSizeLimit full(1);
  uint16_t error = TextWriteLine(file, BoundedText<3>("abc"));
  if (error == 0) error = TextClose(file);
  else TextClose(file);
  EXPECT_EQ(error, platform::ErrDiskWrite);
}

}  // namespace
