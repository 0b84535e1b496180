// FilePath: a path as the platform's file calls take it, NUL-terminated, as long as the longest path
// of the system the program is built for (79 characters on DOS, thousands on Linux). A path that
// would not fit is never cut: it is refused where it is made.
#pragma once
#include <cstdint>

#include "path_limit.h"
#include "platform/platform.h"

struct FilePath {
  static constexpr uint16_t Capacity = platform::LongestPath;

  char text[Capacity + 1] = {};

  constexpr FilePath() = default;
  // A path known to fit, such as a bare file name.
  constexpr FilePath(const char* path) {
    for (uint16_t i = 0; i < Capacity && path[i]; i++) text[i] = path[i];
  }

  constexpr bool Empty() const { return text[0] == '\0'; }
  constexpr uint16_t Length() const {
    uint16_t length = 0;
    while (text[length]) length++;
    return length;
  }
};

// Name in the folder of length bytes. False, and path as it was, when the result would not fit.
inline bool JoinFilePath(FilePath& path, const char* folder, uint16_t length, const char* name) {
  return platform::JoinPath(folder, length, name, path.text, sizeof path.text) < sizeof path.text;
}

// The path of length bytes. False, and path as it was, when it would not fit.
inline bool CopyFilePath(FilePath& path, const char* from, uint16_t length) {
  if (length > FilePath::Capacity) return false;
  for (uint16_t i = 0; i < length; i++) path.text[i] = from[i];
  path.text[length] = '\0';
  return true;
}

// Whether name is pattern in any case; a '#' in pattern stands for one digit from 1 to 9.
bool NameIs(const char* name, const char* pattern);
