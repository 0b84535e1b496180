// A run of lines appended to PHONE.LST (open for reading and writing, under its lock) where the data
// ends, as an add's line goes (base/text_file.h): after the last line, at the first Ctrl-Z, with a
// line end first when the data ends inside a line. All of them become readable at once: they are
// written behind a Ctrl-Z at that place and put on the disk before that one byte becomes their
// first, and the size a fresh handle finds is checked. A failure puts the file back as it was,
// every byte, and is the error returned.
#pragma once
#include <cstdint>
#include <vector>

#include "base/bounded_text.h"
#include "base/text_file.h"
#include "phonedir/directory_file.h"

namespace sysop {

uint16_t AppendLines(TextFile& file, const std::vector<DirectoryLine>& lines);

}  // namespace sysop
