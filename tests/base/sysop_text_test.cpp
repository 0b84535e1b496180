// The escaping of text for the sysop: what could end a line, forge one or steer a terminal is written
// out, the rest (a CP437 letter too) goes as it is, and a cut never splits an escape.
#include "base/sysop_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Escaped(const std::string& bytes, uint16_t cap = 256) {
  char out[256];
  uint16_t length =
      EscapeText(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()), out, cap);
  EXPECT_EQ(length, std::string(out).size());
  return out;
}

TEST(EscapeText, WritesOutWhatCouldForgeALineOrSteerATerminal) {
  const struct {
    std::string bytes, escaped;
  } cases[] = {
      {"PHONE.LST", "PHONE.LST"},
      {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
      {std::string("\0\x1f", 2), "\\x00\\x1F"},
      {"\x1b[2J", "\\x1B[2J"},
      {"\x7f~", "\\x7F~"},
      // The C1 controls, and the CP437 letters and boxes around them.
      {"\x7f\x80\x9b\x9f\xa0\xcd\xff", "\\x7F\\x80\\x9B\\x9F\xa0\xcd\xff"},
      {"C:\\BBS\\x41", "C:\\\\BBS\\\\x41"},
  };
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.bytes), c.escaped) << c.escaped;
}

TEST(EscapeText, ACutFallsBeforeAnEscapeThatDoesNotFit) {
  EXPECT_EQ(Escaped("ab\ncd", 6), "ab");
  EXPECT_EQ(Escaped("ab\ncd", 7), "ab\\x0A");
  EXPECT_EQ(Escaped("a\\b", 3), "a");
  EXPECT_EQ(Escaped("abc", 1), "");
}

TEST(EscapeText, ANulEndedText) {
  char out[32];
  EXPECT_EQ(EscapeText("x\x1by", out, sizeof out), 6);
  EXPECT_STREQ(out, "x\\x1By");
}

}  // namespace
