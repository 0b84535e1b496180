// The telnet reader: every case is fed whole, split in two at every point, and a byte at a time,
// since a command or a CR pair can arrive across reads.
#include "platform/posix/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds one table of byte streams to posix::TelnetRead in three ways and compares the keys that
// come out. The keys are delivered through a plain function, so Collect gathers them in this
// global, which is emptied before each test. What is pending between reads lives in the
// TelnetReader, so all pieces of a stream must go through one reader and each new stream starts
// with a fresh one.
std::string Received;
void Collect(uint8_t byte) { Received.push_back(static_cast<char>(byte)); }

void Feed(posix::TelnetReader& reader, const std::string& bytes) {
  posix::TelnetRead(reader, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), Collect);
}

struct Case {
  const char* what;
  std::string in, out;
};
// GoogleTest finds this by its name and argument type and prints the case's description in place
// of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Inputs holding a NUL are built with an explicit length, as a C string would end there. Literals
// are split after some hex escapes because a following hex digit, such as the b after \xFF, would
// be read as part of the escape.
const Case Cases[] = {
    {"plain keys", "7x ", "7x "},
    {"CR NUL is one CR", std::string("7\r\0", 3), "7\r"},
    {"CR LF is one CR", "7\r\n", "7\r"},
    {"a bare CR stays", "\ra", "\ra"},
    {"only one NUL or LF belongs to a CR", std::string("\r\0\0\r\n\n", 6), std::string("\r\0\r\n", 4)},
    {"CR CR LF", "\r\r\n", "\r\r"},
    {"an LF without CR is a key", "a\nb", "a\nb"},
    {"doubled IAC is one 0xFF", "a\xFF\xFF" "b", "a\xFF" "b"},
    {"0xFF after CR", "\r\xFF\xFF\n", "\r\xFF\n"},
    {"NOP, GA and AYT between keys", "1\xFF\xF1" "2\xFF\xF9" "3\xFF\xF6", "123"},
    {"WILL, WONT, DO, DONT with their options", "\xFF\xFB\x01" "a\xFF\xFC\x03" "b\xFF\xFD\x01\xFF\xFE\x22" "c", "abc"},
    {"an option byte that looks like IAC", "\xFF\xFD\xFF" "k", "k"},
    {"sub-negotiation", std::string("\xFF\xFA\x18\x00VT100\xFF\xF0" "k", 12), "k"},
    {"sub-negotiation holding an escaped 0xFF and SE", "\xFF\xFA\x1F\xFF\xFF\xF0\x50\xFF\xF0" "k", "k"},
    {"commands between CR and LF", "\r\xFF\xF1\xFF\xFD\x03\n5", "\r5"},
};

class TelnetRead : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { Received.clear(); }
};

TEST_P(TelnetRead, Whole) {
  posix::TelnetReader reader;
  Feed(reader, GetParam().in);
  EXPECT_EQ(Received, GetParam().out);
}

TEST_P(TelnetRead, SplitInTwoAnywhere) {
  const std::string& in = GetParam().in;
  for (size_t cut = 1; cut < in.size(); cut++) {
    // SetUp runs once for the whole loop, so each cut has to clear the last one's keys.
    Received.clear();
    posix::TelnetReader reader;
    Feed(reader, in.substr(0, cut));
    Feed(reader, in.substr(cut));
    EXPECT_EQ(Received, GetParam().out) << "cut after byte " << cut;
  }
}

TEST_P(TelnetRead, ByteByByte) {
  posix::TelnetReader reader;
  for (char c : GetParam().in) Feed(reader, std::string(1, c));
  EXPECT_EQ(Received, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, TelnetRead, ::testing::ValuesIn(Cases), [](const auto& info) {
  std::string name;
  // Test names may hold only letters, digits and underscores: "CR NUL is one CR" becomes
  // CR_NUL_is_one_CR.
  for (const char* p = info.param.what; *p; p++) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
