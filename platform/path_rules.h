// How a system writes paths, as a small table: the platform's path calls (platform/paths.cpp) read
// the table of the system they are built for (platform/posix/paths.cpp, platform/dos/paths.cpp).
#pragma once

namespace platform {

struct PathRules {
  char listSeparator;       // between the entries of PATH
  char directorySeparator;  // put between a folder and a name
  const char* folderEnds;   // characters after which a name follows directly (the separator, a drive's ':')
  bool emptyEntryIsRoot;    // an empty PATH entry: the root (a separator and the name), or skipped
  const char* switchStarts;  // a command-line word that starts with one of these is a switch
  const char* pathMarks;     // a command-line word that holds one of these is plainly a path
};

extern const PathRules SystemPathRules;

}  // namespace platform
