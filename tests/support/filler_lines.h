// Text files of a given size made of short plain lines, to put a test's own lines at a block border.
#pragma once
#include <string>

namespace filler {

// Lines of 30 bytes (the last one shorter) of the letter f, each with CR LF, size bytes in all (at
// least 2): the form a rewritten file has, and holding no other letter.
inline std::string PlainLines(size_t size) {
  std::string bytes;
  while (size - bytes.size() > 42) bytes += std::string(30, 'f') + "\r\n";
  return bytes + std::string(size - bytes.size() - 2, 'f') + "\r\n";
}

}  // namespace filler
