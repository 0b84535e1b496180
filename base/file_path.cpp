// Names of files; see file_path.h.
#include "base/file_path.h"

bool NameIs(const char* name, const char* pattern) {
  for (;; name++, pattern++) {
    char c = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 32) : *name;
    if (*pattern == '#' ? c < '1' || c > '9' : c != *pattern) return false;
    if (c == '\0') return true;
  }
}
