// Text files of a given size made of short plain lines, to put a test's own lines at a block border,
// and directory files of many entries.
#pragma once
#include <cstdio>
#include <string>

namespace filler {

// Lines of 30 bytes (the last one shorter) of the letter f, each with CR LF, size bytes in all (at
// least 2): the form a rewritten file has, and holding no other letter.
inline std::string PlainLines(size_t size) {
  std::string bytes;
  while (size - bytes.size() > 42) bytes += std::string(30, 'f') + "\r\n";
  return bytes + std::string(size - bytes.size() - 2, 'f') + "\r\n";
}

// A directory file of count entries in the door's own layout, "BOARD 0" to "BOARD count-1".
inline std::string BoardEntries(int count) {
  std::string directory;
  for (int i = 0; i < count; i++) {
    char line[80];
    std::snprintf(line, sizeof line, "%-20s%-12s%-5s%-25s%-8s\r\n", ("BOARD " + std::to_string(i)).c_str(),
                  "212-555-1234", "2400", "24 HOURS", "TANDNET");
    directory += line;
  }
  return directory;
}

}  // namespace filler
