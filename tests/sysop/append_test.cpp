// The sysop's append of whole lines (sysop/append.h) with each of its file calls failed in turn, once
// and from that call on, as a kill there leaves the file: a failure leaves every byte as it was; a
// kill leaves readers the old data or all of the lines, never some; a done append that PutBack takes
// out again leaves the file as it was.
#include "sysop/append.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/file_faults.h"

namespace {

constexpr char Name[] = "PHONE.LST";

struct Case {
  const char* what;
  std::string before;
  std::vector<std::string> lines;
  std::string after;  // the whole file once the lines are in
};

// More than a block of the file calls, so that the lines take several writes.
std::vector<std::string> ManyLines() {
  std::vector<std::string> lines;
  for (size_t bytes = 0; bytes <= TextBlockSize; bytes += 72) lines.push_back("BOARD " + std::to_string(lines.size()) + std::string(64, '.'));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::vector<Case> Cases = {
    {"after whole lines", "OLD\r\n", {"A", "B"}, "OLD\r\nA\r\nB\r\n"},
    {"after a last line without its end", "OLD", {"A"}, "OLD\r\nA\r\n"},
    {"after a bare LF, which ends a line there", "OLD\n", {"A"}, "OLD\nA\r\n"},
    {"at a Ctrl-Z, the tail after it gone", "OLD\r\n\x1aJUNK AFTER", {"A"}, "OLD\r\nA\r\n"},
    {"into an empty file", "", {"A"}, "A\r\n"},
    {"an empty first line", "OLD\r\n", {"", "A"}, "OLD\r\n\r\nA\r\n"},
    {"no lines at all", "OLD", {}, "OLD"},
    {"no lines after a Ctrl-Z", "OLD\r\n\x1aJUNK", {}, "OLD\r\n\x1aJUNK"},
    {"lines over more than a block", "OLD\r\n\x1a" + std::string(100, 'x'), ManyLines(), "OLD\r\n" + Joined(ManyLines())},
};

std::string Data(const std::string& bytes) { return bytes.substr(0, bytes.find('\x1a')); }

struct Result {
  uint16_t error;
  std::string bytes;
  size_t calls;  // the file calls the append made
};

// The case's lines appended to its file, the nth file call failing (0: none).
Result Append(const Case& c, int call, bool fromThenOn, bool thenPutBack = false) {
  fake::WriteFile(Name, c.before);
  TextFile file;
  EXPECT_EQ(TextOpenReadWrite(file, Name, LineEnds::CrOrLf), platform::ErrNone);
  const std::vector<std::string_view> lines(c.lines.begin(), c.lines.end());
  sysop::Appended done;
  faults::Arm(call, platform::ErrDiskWrite, fromThenOn);
  uint16_t error = sysop::AppendLines(file, Name, lines, &done);
  if (!error && thenPutBack) sysop::PutBack(done);
  const size_t calls = faults::Made().size();
  faults::Arm();
  (void)platform::FileClose(file.handle);
  return {error, fake::ReadFile(Name), calls};
}

class AppendTest : public testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
};

TEST_F(AppendTest, TheLinesGoWhereTheDataEndsAndPutBackTakesThemOut) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.what);
    Result done = Append(c, 0, false);
    EXPECT_EQ(done.error, platform::ErrNone);
    EXPECT_EQ(done.bytes, c.after);
    EXPECT_EQ(Append(c, 0, false, true).bytes, c.before);
  }
}

TEST_F(AppendTest, AFailedCallLeavesTheFileAsItWasAndAKillLeavesAllTheLinesOrNone) {
  for (const Case& c : Cases) {
    const size_t calls = Append(c, 0, false).calls;
    for (size_t n = 1; n <= calls; n++) {
      SCOPED_TRACE(std::string(c.what) + ": call " + std::to_string(n));
      Result failed = Append(c, static_cast<int>(n), false);
      EXPECT_EQ(failed.bytes, failed.error ? c.before : c.after);
      Result killed = Append(c, static_cast<int>(n), true);
      EXPECT_TRUE(Data(killed.bytes) == Data(c.before) || Data(killed.bytes) == Data(c.after)) << Data(killed.bytes).size();
    }
  }
}

}  // namespace
