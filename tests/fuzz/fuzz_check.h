// What the fuzz targets share: an assertion that libFuzzer reports as a finding, a reader of the fuzz
// bytes from the front (so that a seed reads in the order it was written), and the DOS text rules
// written out plainly, to check the door's own reader against.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition, what)                                              \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
      std::abort();                                                              \
    }                                                                            \
  } while (0)

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ == size_; }
  uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
  // A byte from low to high, both included.
  int Between(int low, int high) { return low + Byte() % (high - low + 1); }
  // Bytes up to a backslash that is followed by anything but a second one (a doubled backslash is
  // one backslash of the text), at most most of them.
  std::string Text(size_t most) {
    std::string text;
    while (!Empty() && text.size() < most) {
      char c = static_cast<char>(Byte());
      if (c == '\\' && !Empty() && data_[at_++] != '\\') break;
      text.push_back(c);
    }
    return text;
  }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

inline bool IsControl(unsigned char c) { return c < 32 || c == 127; }

// The lines of a text file's data, each whole: the data ends at the first Ctrl-Z; a CR ends a line
// and takes one LF after it; with bareLf, an LF alone ends a line too.
inline std::vector<std::string> DosLines(const std::string& bytes, bool bareLf) {
  std::string data = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < data.size()) {
    std::string line;
    while (i < data.size() && data[i] != '\r' && !(bareLf && data[i] == '\n')) line += data[i++];
    if (i < data.size() && data[i++] == '\r' && i < data.size() && data[i] == '\n') i++;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace fuzz
