// The DOS text-file rules and the bounded text they read into.
#include "base/text_file.h"
#include "base/text_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"
#include "tests/support/filler_lines.h"
#include "tests/support/file_size_limit.h"

namespace {

// Checks how text files with CR or LF line ends are read, searched, written and appended to, and
// how the bounded text that receives a line cuts and pads. Most tests put raw bytes into T.TXT,
// run them through a helper that opens, works and closes, and compare the result with a table.
// ReadAll returns the lines as read, and AppendNew the whole file after one append. Found searches
// with or without the skip, so that plain reading is the yardstick the skip is measured against.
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
      // The end has to be asked for before each read: a read at the end succeeds with an empty
      // line, so its result would not stop the loop.
      EXPECT_EQ(TextAtEnd(file, &atEnd), 0);
      if (atEnd) break;
      BoundedText<N> line;
      EXPECT_EQ(TextReadLine(file, line), 0);
      lines.emplace_back(reinterpret_cast<const char*>(line.chars), line.length);
    }
    EXPECT_EQ(TextClose(file), 0);
    return lines;
  }

  // The lines of a search for text, as the listing reads them (each into a text of 79, kept when the
  // text is in it): with the skip before every line, or reading every line. *reads counts the lines
  // read.
  std::vector<std::string> Found(const std::string& bytes, LineEnds lineEnds, const std::string& text, bool skip,
                                 int* reads = nullptr) {
    fake::WriteFile("T.TXT", bytes);
    TextFile file;
    EXPECT_EQ(TextOpenRead(file, "T.TXT", lineEnds), 0);
    std::vector<std::string> found;
    int count = 0;
    for (;;) {
      if (skip) {
        // The skip goes before the question about the end because it may itself run to the end;
        // then the loop stops without a read, and the count stays as it was.
        EXPECT_EQ(TextSkipLinesWithout(file, reinterpret_cast<const uint8_t*>(text.data()),
                                       static_cast<uint16_t>(text.size())), 0);
      }
      bool atEnd = false;
      EXPECT_EQ(TextAtEnd(file, &atEnd), 0);
      if (atEnd) break;
      BoundedText<LongestAppendedLine> line;
      EXPECT_EQ(TextReadLine(file, line), 0);
      count++;
      std::string read(reinterpret_cast<const char*>(line.chars), line.length);
      // The skip may stop at a line that does not hold the text, such as the last one of a block,
      // or that holds it past the bytes kept. This check drops such lines, so both ways of
      // searching give the same list.
      if (read.find(text) != std::string::npos) found.push_back(read);
    }
    EXPECT_EQ(TextClose(file), 0);
    if (reads) *reads = count;
    return found;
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
  EXPECT_EQ(TextAppendLine(file, BoundedText<LongestAppendedLine>("new"), "T.TXT"), 0);
  EXPECT_EQ(TextClose(file), 0);
  return fake::ReadFile("T.TXT");
}

TEST(BoundedTextTest, KeepsTheFirstNBytesSilently) {
  // Six digits for five places: the last 0 is dropped without an error, which leaves 11520.
  BoundedText<5> text("115200");
  EXPECT_EQ(text.Length(), 5);
  EXPECT_TRUE(text == BoundedText<5>("11520"));
  text.Append('x');
  EXPECT_EQ(text.Length(), 5);
  // Copying from a wider text into a narrower one cuts in the same way: of six letters the first
  // three stay.
  BoundedText<3> cut(BoundedText<LongestAppendedLine>("abcdef"));
  EXPECT_TRUE(cut == BoundedText<3>("abc"));
  BoundedText<255> longest;
  // 300 appends go past the capacity of 255. A length that wrapped round at 256 would come out as
  // 300 - 256 = 44.
  for (int i = 0; i < 300; i++) longest.Append('a');
  EXPECT_EQ(longest.Length(), 255);
}

TEST(BoundedTextTest, PadsWithBlanksUpToTheWidth) {
  BoundedText<20> name("BBS");
  name.PadTo(20);
  EXPECT_TRUE(name == BoundedText<20>("BBS                 "));
  // A width beyond the capacity pads no further than the capacity: 20, not 25.
  name.PadTo(25);
  EXPECT_EQ(name.Length(), 20);
}

// The rows of a rule in the two modes stand together.
TEST_F(TextFileTest, LinesEndAsTheModeSays) {
  // In both modes a CR ends a line and takes one LF directly after it along; the modes differ over
  // any other LF. With CrOrLf "one\n\rtwo" gives three lines, as the LF ends "one" and the CR
  // after it ends an empty line. With CrOnly "one\r\n\ntwo" gives two, the second starting with
  // the spare LF.
  const LineEnds CrOnly = LineEnds::CrOnly, CrOrLf = LineEnds::CrOrLf;
  struct Case {
    const char* what;
    std::string bytes;
    LineEnds lineEnds;
    Lines lines;
  } cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", CrOnly, {"one", "two"}},
      {"CR LF is still one line end", "one\r\ntwo\r\n", CrOrLf, {"one", "two"}},
      {"a bare CR ends a line", "one\rtwo", CrOnly, {"one", "two"}},
      {"a bare CR", "one\rtwo", CrOrLf, {"one", "two"}},
      {"bare LFs are ordinary bytes", "one\ntwo\n", CrOnly, {"one\ntwo\n"}},
      {"bare LF lines", "one\ntwo\n", CrOrLf, {"one", "two"}},
      {"mixed", "one\ntwo\r\nthree\rfour\n", CrOrLf, {"one", "two", "three", "four"}},
      {"only one LF belongs to the CR", "one\r\n\ntwo\r\n", CrOnly, {"one", "\ntwo"}},
      {"LF LF is an empty line", "one\n\ntwo", CrOrLf, {"one", "", "two"}},
      {"LF CR is two line ends", "one\n\rtwo", CrOrLf, {"one", "", "two"}},
      {"a Ctrl-Z ends the data", "one\r\ntw\x1ao\r\nthree\r\n", CrOnly, {"one", "tw"}},
      {"a Ctrl-Z still ends the data", "one\ntw\x1ao\n", CrOrLf, {"one", "tw"}},
      {"a Ctrl-Z at the start", "\x1a" "one\r\n", CrOnly, {}},
      {"a last line without a line end", "one\r\ntwo", CrOnly, {"one", "two"}},
      {"an empty line", "\r\n\r\nx", CrOnly, {"", "", "x"}},
      {"an empty file", "", CrOnly, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll<79>(c.bytes, c.lineEnds), c.lines) << c.what;
  // The skip of an overlong line stops at its bare LF.
  EXPECT_EQ(ReadAll<3>("abcdef\nghi\n", CrOrLf), (Lines{"abc", "ghi"}));
  // Across a block border: the LF that follows a CR in the next block still belongs to it.
  std::string a(TextBlockSize - 1, 'a');
  // The first line has TextBlockSize - 1 bytes, so its CR is the last byte of the first block. An
  // LF taken for a line end of its own would put an empty line between the two wanted here.
  EXPECT_EQ(ReadAll<255>(a + "\r\nb\n", CrOrLf), (Lines{a.substr(0, 255), "b"}));
}

TEST_F(TextFileTest, LineEndsAreFoundWhereverTheyLie) {
  // Lines of every length up to two search chunks, each with a tab (a control byte that ends
  // nothing) in the middle, in both line-end modes; a bare LF is a line's byte when only CR ends one.
  for (uint16_t length = 1; length < 2 * platform::ScanChunk; length++) {
    std::string line(length, 'x');
    line[length / 2] = '\t';
    // The copies end in turn with CR LF, a bare LF, a bare CR and Ctrl-Z. The fifth lies behind
    // the Ctrl-Z and must not turn up in either mode.
    std::string bytes = line + "\r\n" + line + "\n" + line + "\r" + line + "\x1a" + line;
    EXPECT_EQ(ReadAll<255>(bytes, LineEnds::CrOrLf), (Lines{line, line, line, line})) << length;
    // The second and third copies join round the LF into 2 * length + 1 bytes, at most 4 *
    // ScanChunk - 1. That has to fit into 255, so a ScanChunk above 64 would need a different
    // check here.
    EXPECT_EQ(ReadAll<255>(bytes), (Lines{line, line + "\n" + line, line})) << length;
  }
}

TEST_F(TextFileTest, ABoundedReadSkipsTheRestOfTheLine) {
  std::string hundred(100, 'x');
  // 79 of the 100 bytes are kept and 21 passed over. That "next" comes whole shows the skip ended
  // right behind the CR LF.
  EXPECT_EQ(ReadAll<79>(hundred + "\r\nnext\r\n"), (Lines{std::string(79, 'x'), "next"}));
  EXPECT_EQ(ReadAll<5>("115200\r\n2400\r\n"), (Lines{"11520", "2400"}));
  // A Ctrl-Z stops the skip and stays unread.
  EXPECT_EQ(ReadAll<3>("abcdef\x1aghi\r\n"), (Lines{"abc"}));
}

TEST_F(TextFileTest, LinesAcrossBlockBordersReadWhole) {
  // CR as the last byte of one block and its LF the first of the next.
  std::string a(200, 'a'), b(200, 'b'), c(TextBlockSize - 405, 'c');
  // Before the third CR lie 200 + 2 + 200 + 2 + (TextBlockSize - 405) = TextBlockSize - 1 bytes,
  // which puts that CR on the last byte of the block.
  EXPECT_EQ(ReadAll<255>(a + "\r\n" + b + "\r\n" + c + "\r\nz"), (Lines{a, b, c.substr(0, 255), "z"}));
  std::string many;
  Lines expected;
  // The lines carry their numbers, so that one lost, doubled or broken at a border shows in the
  // comparison. Together they come to 2890 bytes.
  for (int i = 0; i < 300; i++) {
    many += "line " + std::to_string(i) + "\r\n";
    expected.push_back("line " + std::to_string(i));
  }
  EXPECT_EQ(ReadAll<79>(many), expected);
}

using filler::PlainLines;  // none holding a Q
TEST_F(TextFileTest, TheSkipStopsAtEveryLineThatHoldsTheText) {
  // The rows at the border count back from B. After PlainLines(B - 3) three bytes of the first
  // block are left: in "ccQX" the Q takes the last of them and the X opens the second block, while
  // "cQX" just fills the first.
  const size_t B = TextBlockSize;
  // As long as the part of a line that Found keeps. In a79 + "QX" the text starts at the 80th byte
  // and is cut off; with one a less the Q is kept and the X lost. Neither line may be reported,
  // whether or not the skip stops at it.
  const std::string a79(79, 'a');
  const LineEnds CrOnly = LineEnds::CrOnly, CrOrLf = LineEnds::CrOrLf;
  const struct Case {
    const char* what;
    std::string bytes;
    LineEnds lineEnds;
    std::string text;
    Lines found;
  } cases[] = {
      {"first, middle and last line", "QX\r\nab\r\ncQXd\r\nef\r\nQX", CrOnly, "QX", {"QX", "cQXd", "QX"}},
      {"in no line", "ab\r\nQ\r\nXQ\r\n", CrOnly, "QX", {}},
      {"empty lines around it", "\r\n\r\nQX\r\n\r\n", CrOrLf, "QX", {"QX"}},
      {"bare LF lines", "ab\nQX\ncd\n", CrOrLf, "QX", {"QX"}},
      {"a bare LF is a byte of the line", "ab\nQX\ncd\n", CrOnly, "QX", {"ab\nQX\ncd\n"}},
      {"bare CRs", "ab\rQX\rcd", CrOnly, "QX", {"QX"}},
      {"only one LF belongs to the CR", "ab\r\n\nQX\r\n", CrOnly, "QX", {"\nQX"}},
      {"LF CR is two line ends", "ab\n\rQX\r", CrOrLf, "QX", {"QX"}},
      {"a Ctrl-Z before the line", "ab\r\n\x1a\r\nQX\r\n", CrOnly, "QX", {}},
      {"a Ctrl-Z in the line before the text", "abc\x1aQX\r\n", CrOnly, "QX", {}},
      {"a Ctrl-Z right after the text", "ab\r\ncQX\x1a" "QX", CrOnly, "QX", {"cQX"}},
      {"the text only after the 79th byte", a79 + "QX\r\nQX", CrOnly, "QX", {"QX"}},
      {"the text across the 79th byte", a79.substr(1) + "QX\r\n", CrOnly, "QX", {}},
      {"the text at the LF of a CR LF", "a\r\nQ\r\nb\nQ\r\n", CrOnly, "\nQ", {"b\nQ"}},
      {"the text at the LF of a CR LF, bare LFs ending lines", "a\r\nQ\r\nb\nQ\r\n", CrOrLf, "\nQ", {}},
      {"a text across a line end is in no line", "aQ\r\nXb\r\n", CrOnly, "Q\r\nX", {}},
      // At the border of the first block and the second.
      {"across the block border", PlainLines(B - 3) + "ccQX\r\nd", CrOnly, "QX", {"ccQX"}},
      {"ending at the block's last byte", PlainLines(B - 3) + "cQX\r\nd", CrOnly, "QX", {"cQX"}},
      {"a CR at the block's end, its LF in the next", PlainLines(B - 3) + "ab\r\nQX\r\n", CrOnly, "\nQ", {}},
      {"a CR at the block's end, a line after it", PlainLines(B - 3) + "ab\r\nQX\r\n", CrOnly, "QX", {"QX"}},
      {"a CR LF at the block's end", PlainLines(B - 4) + "ab\r\nQX\r\n", CrOrLf, "QX", {"QX"}},
      {"a bare LF at the block's end", PlainLines(B - 3) + "ab\nQX\n", CrOrLf, "QX", {"QX"}},
      {"a bare LF at the block's end is a byte", PlainLines(B - 3) + "ab\nQX\n", CrOnly, "QX", {"ab\nQX\n"}},
      {"a line start at the border", PlainLines(B) + "QX", CrOnly, "QX", {"QX"}},
      {"a Ctrl-Z first in the next block", PlainLines(B) + "\x1a\r\nQX", CrOnly, "QX", {}},
      {"a Ctrl-Z before the text, next block", PlainLines(B - 2) + "a\x1aQX\r\n", CrOnly, "QX", {}},
      {"a line longer than a block", std::string(B + 10, 'a') + "QX\r\nQX", CrOnly, "QX", {"QX"}},
      {"the text first in a line longer than a block", "QX" + std::string(B, 'a') + "\r\nb", CrOnly, "QX",
       {"QX" + a79.substr(2)}},
  };
  for (const Case& c : cases) {
    // Plain reading goes first, to test the row itself: if both checks fail, the wanted lines or
    // the reader are in question; if just the second does, the skip is.
    EXPECT_EQ(Found(c.bytes, c.lineEnds, c.text, false), c.found) << c.what << ", reading every line";
    EXPECT_EQ(Found(c.bytes, c.lineEnds, c.text, true), c.found) << c.what;
  }
}

TEST_F(TextFileTest, TheSkipGoesOnBlockAfterBlock) {
  // Each block read stops the skip at most once, at its last line, which the reader takes.
  int reads = -1;
  EXPECT_EQ(Found(PlainLines(3 * TextBlockSize + 5) + "QX", LineEnds::CrOnly, "QX", true, &reads), Lines{"QX"});
  // The data is 3 * TextBlockSize + 7 bytes, so it spans four blocks: at most four stops at a last
  // line, and one at the line with the text, make five.
  EXPECT_LE(reads, 5);
  EXPECT_EQ(Found(PlainLines(3 * TextBlockSize + 5) + "QX", LineEnds::CrOnly, "QX", false, &reads), Lines{"QX"});
  // Gives the limit above its meaning: the same data holds more than five lines, so a skip that
  // stopped at each of them would go over it.
  EXPECT_GT(reads, 5);
  // Blocks that end with their last line's CR LF leave nothing to the reader.
  EXPECT_EQ(Found(PlainLines(TextBlockSize) + PlainLines(TextBlockSize), LineEnds::CrOrLf, "QX", true, &reads), Lines{});
  EXPECT_EQ(reads, 0);
}

TEST_F(TextFileTest, TheSkipFindsWhatReadingEveryLineFinds) {
  // Files of random lines in a few bytes, with every kind of line end, a rare Ctrl-Z and lines
  // longer than 79 or than a block, over several blocks; texts that often half match.
  std::mt19937 random(20240601);
  // Q and X come up often, to make half matches common. The last byte, 0x1B, is one above Ctrl-Z
  // (0x1A) and ends nothing, a near miss for the search for control bytes.
  const std::string bytes = "QXab \x1b";
  const std::string ends[] = {"\r\n", "\r", "\n", "\n\r", "\r\n\n"};
  // The last two texts hold line-end bytes. "\nQ" can be found when only CR ends a line; "X\rQ"
  // can be in no line in either mode, so both searches must come back empty.
  const std::string texts[] = {"Q", "QX", "XQ", "QXQ", "aQXa", "\nQ", "X\rQ"};
  auto below = [&random](size_t n) { return random() % n; };
  // The generator starts from a fixed seed, so each run goes through the same 150 files, and the
  // round number in a failure message is enough to find the file again.
  for (int round = 0; round < 150; round++) {
    const std::string& text = texts[below(std::size(texts))];
    size_t size = below(3 * TextBlockSize);
    std::string file;
    while (file.size() < size) {
      // About one line in eight is long: up to 119 bytes, enough to pass the 79 kept, or, once in
      // fifty of those, up to TextBlockSize + 99. The others stay below 30 bytes.
      size_t length = below(8) == 0 ? below(below(50) == 0 ? TextBlockSize + 100 : 120) : below(30);
      for (size_t i = 0; i < length; i++) file += bytes[below(bytes.size())];
      // The line's bytes were just added at the end of file, so going back length / 2 lands in its
      // middle: for a length of 7, three bytes before the end. An empty line gets the text alone.
      if (below(4) == 0) file.insert(file.size() - length / 2, text);
      // Kept rare because nothing behind a Ctrl-Z is read: an early one leaves the rest of the
      // file untested.
      if (below(20000) == 0) file += '\x1a';
      file += ends[below(std::size(ends))];
    }
    for (LineEnds lineEnds : {LineEnds::CrOnly, LineEnds::CrOrLf}) {
      ASSERT_EQ(Found(file, lineEnds, text, true), Found(file, lineEnds, text, false))
          << "round " << round << ", text " << text << ", bare LF " << (lineEnds == LineEnds::CrOrLf);
    }
  }
}

TEST_F(TextFileTest, ReadingOnAtTheEndGivesEmptyLines) {
  fake::WriteFile("T.TXT", "a\x1a");
  TextFile file;
  ASSERT_EQ(TextOpenRead(file, "T.TXT"), 0);
  BoundedText<9> line;
  // Reading does not use up the Ctrl-Z: the second and third reads meet it again and return 0 with
  // an empty line, not an error. As line is used again, its "a" must also be gone after the second
  // read.
  for (const char* want : {"a", "", ""}) {
    ASSERT_EQ(TextReadLine(file, line), 0);
    EXPECT_TRUE(line == BoundedText<9>(want, static_cast<uint16_t>(strlen(want)))) << want;
  }
  (void)TextClose(file);
}

TEST_F(TextFileTest, CreatingEmptiesAndWritesCrLf) {
  fake::WriteFile("T.TXT", "old contents\r\n");
  TextFile file;
  // The old contents are longer than the line written next, so bytes that the creation failed to
  // remove would show behind it.
  ASSERT_EQ(TextCreate(file, "T.TXT"), 0);
  ASSERT_EQ(TextWriteLine(file, BoundedText<9>("new")), 0);
  ASSERT_EQ(TextClose(file), 0);
  EXPECT_EQ(fake::ReadFile("T.TXT"), "new\r\n");
}

TEST_F(TextFileTest, AnAppendedLineGoesWhereTheDataEnds) {
  // Long enough that the file shrinks when it is cut at the Ctrl-Z. An append that merely wrote
  // over the start of the tail would leave j's behind the new line.
  const std::string junk(300, 'j');
  // The append drops everything from the first Ctrl-Z on, closes a last line that is still open,
  // then adds its own. So "a\r\nb", a Ctrl-Z and the junk become "a\r\nb", a CR LF and "new\r\n";
  // the Ctrl-Z is not put back.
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
  // The mode decides whether "a\n" is a finished line. With CrOnly the LF is part of an open line,
  // which gets a CR LF before the new one; with CrOrLf nothing is added. The new line itself ends
  // in CR LF in both modes.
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
      // Eight bytes past the old size are too few for the line's 79 and its CR LF. In the row with
      // 40 j's the file has 44 bytes and the data ends at 3, so the old tail from the Ctrl-Z on
      // has to be there again after the failure. The limit object is gone before the close and the
      // comparison.
      fake::FileSizeLimit full(before.size() + 8);
      EXPECT_EQ(TextAppendLine(file, BoundedText<LongestAppendedLine>(line.data(), 79), "T.TXT"), platform::ErrDiskWrite) << before;
    }
    ASSERT_EQ(TextClose(file), 0);
    EXPECT_EQ(fake::ReadFile("T.TXT"), before);
  }
}

TEST_F(TextFileTest, FailuresAreDosErrorNumbers) {
  TextFile file;
  EXPECT_EQ(TextOpenRead(file, "MISSING.TXT"), platform::ErrFileNotFound);
  // A missing folder on the way gives the same number as a missing file. The file variable can go
  // from one failed opening straight into the next.
  EXPECT_EQ(TextOpenRead(file, "NO/SUCH/DIR.TXT"), platform::ErrFileNotFound);
  // Opening for reading and writing does not create a missing file.
  EXPECT_EQ(TextOpenReadWrite(file, "MISSING.TXT"), platform::ErrFileNotFound);
  // A place under /proc refuses a new file even to root, so the result does not depend on the user
  // the tests run as.
  EXPECT_EQ(TextCreate(file, "/proc/no-such-place/X"), platform::ErrFileNotFound);
}

TEST_F(TextFileTest, AFailedReadLeavesWhatItHandsBackAsItWas) {
  fake::WriteFile("T.TXT", "one\r\n");
  TextFile file;
  ASSERT_EQ(TextOpenRead(file, "T.TXT"), 0);
  ASSERT_EQ(platform::FileClose(file.handle), 0);  // every read of the handle fails from here on
  uint8_t bytes[9];
  // No line of this file is 7 bytes long, so a length that is still 7 shows that the failed read
  // stored nothing.
  uint16_t length = 7;
  bool lineEnded = false;
  EXPECT_EQ(TextReadPiece(file, bytes, sizeof bytes, &length, &lineEnded), platform::ErrInvalidHandle);
  EXPECT_EQ(length, 7);
  EXPECT_FALSE(lineEnded);
  EXPECT_EQ(TextReadLine(file, bytes, sizeof bytes, &length), platform::ErrInvalidHandle);
  EXPECT_EQ(length, 7);
  // The bounded form must keep its old text as well; 4 is the length of "kept". No TextClose
  // follows, as the handle is already closed.
  BoundedText<9> line("kept");
  EXPECT_EQ(TextReadLine(file, line), platform::ErrInvalidHandle);
  EXPECT_EQ(line.Length(), 4);
}

TEST_F(TextFileTest, AFullDiskShowsAtTheWriteOrTheClose) {
  TextFile file;
  ASSERT_EQ(TextCreate(file, "T.TXT"), 0);
  fake::FileSizeLimit full(1);
  // The line needs five bytes with its CR LF and the limit allows one. The write may still return
  // 0 and the failure come out at the close, so a caller has to look at both results.
  uint16_t error = TextWriteLine(file, BoundedText<3>("abc"));
  // After a failed write the file is closed all the same, but that result is dropped so that the
  // first error is the one compared.
  if (error == 0) error = TextClose(file);
  else (void)TextClose(file);
  EXPECT_EQ(error, platform::ErrDiskWrite);
}

}  // namespace
