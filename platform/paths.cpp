// The path calls of platform.h over the table of the system they are built for; see path_rules.h.
#include "platform/path_rules.h"
#include "platform/platform.h"

namespace platform {

namespace {

bool Holds(const char* set, char c) {
  for (; *set; set++)
    if (*set == c) return true;
  return false;
}

bool EndsFolder(char c) { return Holds(SystemPathRules.folderEnds, c); }

}  // namespace

// Windows of the value from the entry's start on until its end shows: a separator, or the value's
// end. The first window holds the entry whenever it is shorter than cap.
bool NextPathEntry(uint32_t* next, char* out, uint16_t cap, uint16_t* length) {
  for (;;) {
    uint32_t start = *next, end = start, size;
    for (;;) {
      size = GetEnvironment("PATH", end, out, cap);
      if (end >= size) break;
      uint16_t window = size - end < cap ? static_cast<uint16_t>(size - end) : cap, i = 0;
      while (i < window && out[i] != SystemPathRules.listSeparator) i++;
      end += i;
      if (i < window || end == size) break;
    }
    if (start >= size) return false;
    *next = end + 1;
    uint32_t count = end - start;
    if (count == 0 && !SystemPathRules.emptyEntryIsRoot) continue;
    *length = count < cap ? static_cast<uint16_t>(count) : cap;
    if (count < cap) out[count] = '\0';
    return true;
  }
}

uint16_t JoinPath(const char* folder, uint16_t length, const char* name, char* out, uint16_t cap) {
  bool separate = length == 0 ? SystemPathRules.emptyEntryIsRoot : !EndsFolder(folder[length - 1]);
  uint16_t needed = static_cast<uint16_t>(length + separate);
  for (const char* c = name; *c; c++) needed++;
  if (needed >= cap) return needed;
  uint16_t n = 0;
  for (uint16_t i = 0; i < length; i++) out[n++] = folder[i];
  if (separate) out[n++] = SystemPathRules.directorySeparator;
  for (const char* c = name; *c; c++) out[n++] = *c;
  out[n] = '\0';
  return needed;
}

uint16_t FolderLength(const char* path) {
  uint16_t folder = 0;
  for (uint16_t i = 0; path[i]; i++)
    if (EndsFolder(path[i])) folder = static_cast<uint16_t>(i + 1);
  return folder;
}

bool IsSwitchWord(const char* word) { return Holds(SystemPathRules.switchStarts, *word); }

bool IsPathWord(const char* word) {
  for (; *word; word++)
    if (Holds(SystemPathRules.pathMarks, *word)) return true;
  return false;
}

}  // namespace platform
