// The command line, as boards start doors: phonedoor [DROPFILE] [--directory PATH] [--line LINE]
// [--log FILE] [--help] [--version]. Boards add node numbers and handles of their own; those are
// passed over.
#pragma once
#include "base/file_path.h"

// The directory of the shared PHONE.LST named by --directory, or empty.
extern constinit FilePath DirectoryArgument;

// Reads the arguments once, before the drop file: first --line and --log, which the platform takes
// (one without its value, or a log that cannot be written, ends the program with status 1), then the
// rest. --help and --version answer and end the program with status 0. The first argument that names
// an existing file is the drop file. Anything else is passed over with one line on the console.
void ReadCommandLine();
