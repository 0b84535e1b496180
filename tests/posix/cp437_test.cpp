// Code page 437 as UTF-8, every byte against the C library's own converter.
#include "platform/posix/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// Runs each of the 256 byte values through both posix::Cp437ToUtf8 and iconv and requires the same
// UTF-8 bytes and length from the two.
std::string Converted(uint8_t c) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  char in[1] = {static_cast<char>(c)}, out[8];
  char *from = in, *to = out;
  size_t fromLeft = 1, toLeft = sizeof out;
  iconv(convert, &from, &fromLeft, &to, &toLeft);
  iconv_close(convert);
  // iconv lowers toLeft by what it wrote, so the difference is the character's length.
  return std::string(out, sizeof out - toLeft);
}

TEST(Cp437, EveryByteIsItsUtf8Character) {
  for (int c = 0; c < 256; c++) {
    uint8_t bytes[3];
    int length = posix::Cp437ToUtf8(static_cast<uint8_t>(c), bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), Converted(static_cast<uint8_t>(c))) << "byte " << c;
  }
}

}  // namespace
