// The path calls of platform.h over the table of the system they are built for; see path_rules.h.
#include "platform/path_rules.h"
#include "platform/platform.h"

namespace platform {

namespace {

bool EndsFolder(char c) {
  for (const char* end = SystemPathRules.folderEnds; *end; end++)
    if (*end == c) return true;
  return false;
}

}  // namespace

bool NextPathEntry(const char* list, uint16_t size, uint16_t* next, uint16_t* start, uint16_t* length) {
  while (*next < size) {
    uint16_t end = *next;
    while (end < size && list[end] != SystemPathRules.listSeparator) end++;
    *start = *next;
    *length = static_cast<uint16_t>(end - *next);
    *next = static_cast<uint16_t>(end + 1);
    if (*length > 0 || SystemPathRules.emptyEntryIsRoot) return true;
  }
  return false;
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

}  // namespace platform
