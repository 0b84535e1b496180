// Whole lines appended to a text file of the door's (PHONE.LST, PHONE.DEL) where its data ends, as
// an add's line goes (base/text_file.h): after the last line, at the first Ctrl-Z, with a line end
// first when the data ends inside a line. The caller holds the nodes' lock on PHONE.LCK and has the
// file open for reading and writing, by its own line ends. All the lines become readable at once:
// they are written behind a Ctrl-Z at that place and put on the disk before that one byte becomes
// their first, and the size a fresh handle finds at path is checked. A failure puts the file back as
// it was, every byte, and is the error returned. A change that appends to two files and fails at the
// second takes the first append out again with PutBack.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/text_file.h"

namespace sysop {

struct Appended {
  platform::FileHandle handle = 0;
  platform::FileOffset at = 0;    // where the lines went
  platform::FileOffset size = 0;  // the file's size before them
  std::string saved;              // what lay from at on
};

// lines: each without its line end; none changes nothing.
[[nodiscard]] uint16_t AppendLines(TextFile& file, const char* path, std::span<const std::string_view> lines,
                                   Appended* done);
// The file as it was before the append that done tells of; its failures are not heard of, as the
// change it takes back has failed already.
void PutBack(const Appended& done);

// The bytes from where the handle stands, in calls of a block at the most, as the platform takes them.
[[nodiscard]] uint16_t WriteAll(platform::FileHandle handle, std::string_view bytes);

}  // namespace sysop
