// The command line, as boards start doors: phonedoor [DROPFILE] [--directory PATH] [--node N]
// [--line LINE] [--log FILE] [--help] [--version]. Boards add numbers and handles of their own
// besides; those are passed over.
// How a word reads: a switch of the table is taken (a value after '=' or as the next word); any other
// word written as a switch is passed over with one line; a bare number without one. Any other word
// is the drop file when it names a file, or when it is plainly a path (a separator in it, or an
// ending of .SYS or .DEF), so that a mistyped path is never exchanged for another DOOR.SYS.
#pragma once
#include "base/file_path.h"

// The shared PHONE.LST that --directory names (the file itself, or PHONE.LST in its folder), or empty.
extern constinit FilePath DirectoryArgument;

// Reads the arguments before the drop file: first --line and --log, which the platform takes (a
// system that takes neither passes them over with one line), then the rest. --help and --version
// answer and end the program with status 0. A switch without its value, a --directory that names
// neither a folder nor a file or whose PHONE.LST would not fit a path, a --node that is no number from
// 1 to 65535, a path too long to be one, a log that cannot be written or a line too long end it with
// status 1 and one line on the console.
void ReadCommandLine();
