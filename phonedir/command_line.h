// The command line, as boards start doors: phonedoor [DROPFILE] [--directory PATH] [--help]
// [--version]. Boards add node numbers and handles of their own; those are passed over.
// How a word reads: a switch of the table is taken (a value after '=' or as the next word); any other
// word written as a switch is passed over with one line; a bare number without one. Any other word
// is the drop file when it names a file, or when it is plainly a path (a separator in it, or an
// ending of .SYS or .DEF), so that a mistyped path is never exchanged for another DOOR.SYS.
#pragma once
#include "base/file_path.h"

// The shared PHONE.LST that --directory names (the file itself, or PHONE.LST in its folder), or empty.
extern constinit FilePath DirectoryArgument;

// Reads the arguments once, before the drop file. --help and --version answer and end the program
// with status 0. A --directory that names neither a folder nor a file, or whose PHONE.LST would not
// fit a path, ends it with status 1 and one line on the console, as does a path too long to be one.
void ReadCommandLine();
