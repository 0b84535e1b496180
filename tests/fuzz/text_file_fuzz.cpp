// The text-file reader and the directory line split against the rules written out plainly: every
// line read whole, in bounded reads and in pieces; a search that skips the lines without its text;
// the append opening's cut and line end; the columns of a split line. The first byte picks the line
// ends, the read bound and the searched text, the rest is the file. The blocks are 64 bytes
// (small_block/platform_traits.h), so that every input crosses block borders.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text_file.h"
#include "base/text_search.h"
#include "phonedir/directory_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr char FileName[] = "T.TXT";

std::vector<std::string> BoundedLines(const std::vector<std::string>& lines, size_t cap) {
  std::vector<std::string> bounded;
  for (const std::string& line : lines) bounded.push_back(line.substr(0, cap));
  return bounded;
}

// Every line up to the end of the data, each taken by readOne.
template <typename ReadOne>
std::vector<std::string> ReadAll(TextFile& file, ReadOne readOne) {
  std::vector<std::string> lines;
  for (bool atEnd = false;;) {
    FUZZ_CHECK(TextAtEnd(file, &atEnd) == 0, "end test");
    if (atEnd) return lines;
    lines.push_back(readOne());
  }
}

void CheckBoundedReads(LineEnds lineEnds, uint16_t cap, const std::vector<std::string>& expected) {
  TextFile file;
  FUZZ_CHECK(TextOpenRead(file, FileName, lineEnds) == 0, "open for reading");
  uint8_t out[255];
  uint16_t length = 0;
  auto bounded = [&] {
    FUZZ_CHECK(TextReadLine(file, out, cap, &length) == 0 && length <= cap, "bounded read");
    return std::string(reinterpret_cast<const char*>(out), length);
  };
  FUZZ_CHECK(ReadAll(file, bounded) == expected, "bounded lines differ from the rules");
  FUZZ_CHECK(bounded().empty(), "reading on at the end gives empty lines");
  FUZZ_CHECK(TextClose(file) == 0, "close");
}

// Pieces of at most cap bytes, joined, give each line whole.
void CheckPieces(LineEnds lineEnds, uint16_t cap, const std::vector<std::string>& expected) {
  TextFile file;
  FUZZ_CHECK(TextOpenRead(file, FileName, lineEnds) == 0, "open for reading");
  auto joined = [&] {
    std::string line;
    uint8_t out[255];
    for (bool lineEnded = false; !lineEnded;) {
      uint16_t length = 0;
      FUZZ_CHECK(TextReadPiece(file, out, cap, &length, &lineEnded) == 0 && length <= cap, "piece");
      line.append(reinterpret_cast<const char*>(out), length);
    }
    return line;
  };
  FUZZ_CHECK(ReadAll(file, joined) == expected, "pieces differ from the rules");
  (void)TextClose(file);
}

// The lines of 79 bytes that hold the text, when the skip passes over lines before each read.
void CheckSkip(LineEnds lineEnds, const std::string& text, const std::vector<std::string>& expected) {
  TextFile file;
  FUZZ_CHECK(TextOpenRead(file, FileName, lineEnds) == 0, "open for reading");
  std::vector<std::string> found;
  for (bool atEnd = false;;) {
    FUZZ_CHECK(TextSkipLinesWithout(file, reinterpret_cast<const uint8_t*>(text.data()),
                                    static_cast<uint16_t>(text.size())) == 0,
               "skip");
    FUZZ_CHECK(TextAtEnd(file, &atEnd) == 0, "end test");
    if (atEnd) break;
    uint8_t out[79];
    uint16_t length = 0;
    FUZZ_CHECK(TextReadLine(file, out, sizeof out, &length) == 0, "line read");
    std::string line(reinterpret_cast<const char*>(out), length);
    if (line.find(text) != std::string::npos) found.push_back(line);
  }
  FUZZ_CHECK(found == expected, "the skip passed over a line that holds the text");
  (void)TextClose(file);
}

// A copy of the lines that do not start with the key, as the delete makes it: the runs of plain lines
// the reader hands over as they are, every other line read in pieces and written with CR LF. It
// must be every kept line, whole, with CR LF.
void CheckCopy(LineEnds lineEnds, const std::string& key, const std::vector<std::string>& lines) {
  std::string expected;
  for (const std::string& line : lines)
    if (line.compare(0, key.size(), key) != 0) expected += line + "\r\n";
  TextFile file, copy;
  FUZZ_CHECK(TextOpenRead(file, FileName, lineEnds) == 0 && TextCreate(copy, "COPY.TXT") == 0, "open for the copy");
  const uint8_t* keyBytes = reinterpret_cast<const uint8_t*>(key.data());
  for (bool atEnd = false;;) {
    const uint8_t* run = nullptr;
    platform::ByteCount count = 0;
    FUZZ_CHECK(TextTakeWrittenLinesWithout(file, keyBytes, static_cast<uint16_t>(key.size()), &run, &count) == 0,
               "take of plain lines");
    if (count > 0) {
      FUZZ_CHECK(TextWrite(copy, run, count) == 0, "write of plain lines");
      continue;
    }
    FUZZ_CHECK(TextAtEnd(file, &atEnd) == 0, "end test");
    if (atEnd) break;
    std::string line;
    uint8_t out[79];
    for (bool lineEnded = false; !lineEnded;) {
      uint16_t length = 0;
      FUZZ_CHECK(TextReadPiece(file, out, sizeof out, &length, &lineEnded) == 0, "piece");
      line.append(reinterpret_cast<const char*>(out), length);
    }
    if (line.compare(0, key.size(), key) == 0) continue;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(line.data());
    FUZZ_CHECK(TextWriteLine(copy, bytes, static_cast<uint16_t>(line.size())) == 0, "write of a line");
  }
  FUZZ_CHECK(TextClose(file) == 0 && TextClose(copy) == 0, "close");
  FUZZ_CHECK(fake::ReadFile("COPY.TXT") == expected, "the copy is not the kept lines, each with CR LF");
}

// The new line goes where the data ends, at the first Ctrl-Z, as a line of its own: never joined to
// an open last line, never after an empty one.
void CheckAppend(LineEnds lineEnds, bool bareLf, const std::string& bytes) {
  std::string kept = bytes.substr(0, bytes.find('\x1a'));
  bool endsInLineEnd = !kept.empty() && (kept.back() == '\r' || (kept.back() == '\n' && bareLf) ||
                                         (kept.size() >= 2 && kept.compare(kept.size() - 2, 2, "\r\n") == 0));
  bool lineOpen = !kept.empty() && !endsInLineEnd;
  TextFile file;
  FUZZ_CHECK(TextOpenReadWrite(file, FileName, lineEnds) == 0, "open for appending");
  FUZZ_CHECK(TextAppendLine(file, BoundedText<LongestAppendedLine>("NEW"), FileName) == 0 && TextClose(file) == 0, "append");
  std::string after = fake::ReadFile(FileName);
  FUZZ_CHECK(after == kept + (lineOpen ? "\r\n" : "") + "NEW\r\n", "append cut");
  std::vector<std::string> lines = fuzz::DosLines(kept, bareLf);
  lines.push_back("NEW");
  FUZZ_CHECK(fuzz::DosLines(after, bareLf) == lines, "the appended line is not a line of its own");
}

template <uint16_t N>
void CheckColumns(const DirectoryLine& line, uint16_t column, const BoundedText<N>& field) {
  std::string text(reinterpret_cast<const char*>(line.chars), line.length);
  std::string want = column - 1u < text.size() ? text.substr(column - 1u, N) : "";
  FUZZ_CHECK(std::string(reinterpret_cast<const char*>(field.chars), field.length) == want, "split columns");
}

void CheckSplit(const std::vector<std::string>& lines) {
  for (const std::string& text : lines) {
    DirectoryLine line;
    for (char c : text) line.Append(static_cast<uint8_t>(c));
    DirectoryEntry entry = SplitEntryLine(line);
    CheckColumns(line, NameColumn, entry.Name);
    CheckColumns(line, PhoneColumn, entry.Phone);
    CheckColumns(line, BaudColumn, entry.Baud);
    CheckColumns(line, HoursColumn, entry.Hours);
    CheckColumns(line, SystemColumn, entry.System);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fake::Reset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  bool bareLf = data[0] & 1;
  LineEnds lineEnds = bareLf ? LineEnds::CrOrLf : LineEnds::CrOnly;
  uint16_t cap = static_cast<uint16_t>((data[0] >> 1) % 80 + 1);
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fake::WriteFile(FileName, bytes);
  std::vector<std::string> lines = fuzz::DosLines(bytes, bareLf);
  CheckBoundedReads(lineEnds, cap, BoundedLines(lines, cap));
  CheckPieces(lineEnds, static_cast<uint16_t>(cap % 7 + 1), lines);
  // A text taken from the file, so that it is often there, of 1 to 4 bytes.
  std::string text = bytes.substr(bytes.empty() ? 0 : data[0] * 31u % bytes.size(), cap % 4 + 1);
  if (text.empty()) text = "Q";
  std::vector<std::string> holding;
  for (const std::string& line : BoundedLines(lines, 79))
    if (line.find(text) != std::string::npos) holding.push_back(line);
  CheckSkip(lineEnds, text, holding);
  CheckCopy(lineEnds, text, lines);
  CheckSplit(BoundedLines(lines, 79));
  CheckAppend(lineEnds, bareLf, bytes);
  return 0;
}
