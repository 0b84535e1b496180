// The searches that pass over a text file's lines at the speed of a block search (base/byte_scan.h)
// instead of a line read each: the listings' skip to a line that may hold their text, and the
// delete's copy of the lines it keeps straight from the block. Both read the file by the rules of
// text_file.h and leave it at the start of a line, where the line reads go on.
#pragma once
#include <cstdint>

#include "base/text_file.h"

// Called at the start of a line: passes over whole lines in which the text cannot occur, at the speed
// of a block search, and stops at the start of a line that may hold it (never after the first line
// that does) or where the data ends. It may stop early, at a line without the text; a caller that
// tests each line read then calls it again. The text is not empty.
[[nodiscard]] uint16_t TextSkipLinesWithout(TextFile& file, const uint8_t* text, uint16_t length);

// Called at the start of a line, for a copy of a file's lines: passes over the whole lines ahead in
// the buffered block that cannot hold the text and already have the form TextWriteLine gives a line
// (its bytes, then CR LF; no Ctrl-Z), and hands them back as a run of the buffer, good until the next
// call on the file. It stops at the start of a line (any other line is left to the line reads) and
// may take none; a platform that scans byte by byte takes none. The text is not empty.
[[nodiscard]] uint16_t TextTakeWrittenLinesWithout(TextFile& file, const uint8_t* text, uint16_t length,
                                                   const uint8_t** run, platform::ByteCount* count);
