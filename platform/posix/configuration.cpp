// The door's configuration file on Linux: the file PHONEDOOR_CONFIG names, else /etc/phonedoor.conf
// when it is there. Lines of NAME=VALUE (blanks around either are not part of it), blank lines and
// lines starting with # are read; a later line of a name wins. A name the door has no setting for is
// told once, with its line, and passed over. It is read once, at the first question.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/messages.h"

namespace {

constexpr char DefaultPath[] = "/etc/phonedoor.conf";

// The settings there are: each value as the file gave it, and where, for a message about it.
struct Setting {
  const char* name;
  char value[4096];
  char where[80];
};
Setting Settings[] = {{.name = "directory", .value = "", .where = ""}, {.name = "log", .value = "", .where = ""}};

bool Read = false;

const char* TrimmedStart(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  return text;
}

size_t TrimmedLength(const char* text, size_t length) {
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\r')) length--;
  return length;
}

void TakeLine(const char* path, int number, char* line) {
  const char* start = TrimmedStart(line);
  if (*start == '\0' || *start == '#' || *start == '\r') return;
  const char* equals = std::strchr(start, '=');
  size_t nameLength = TrimmedLength(start, equals ? static_cast<size_t>(equals - start) : 0);
  for (Setting& setting : Settings) {
    if (equals == nullptr || nameLength != std::strlen(setting.name) || std::strncmp(start, setting.name, nameLength) != 0)
      continue;
    const char* value = TrimmedStart(equals + 1);
    size_t length = TrimmedLength(value, std::strlen(value));
    if (length >= sizeof setting.value) length = sizeof setting.value - 1;
    std::memcpy(setting.value, value, length);
    setting.value[length] = '\0';
    std::snprintf(setting.where, sizeof setting.where, "%s in %.60s", setting.name, path);
    return;
  }
  posix::Tell("phonedoor: %s, line %d, is no setting of the door (directory=PATH or log=FILE); passed over", path, number);
}

// A file named by PHONEDOOR_CONFIG must be there; the one in /etc only may.
void ReadFile() {
  Read = true;
  const char* named = std::getenv("PHONEDOOR_CONFIG");
  const char* path = named && *named ? named : DefaultPath;
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    if (path == DefaultPath && errno == ENOENT) return;
    posix::Tell("phonedoor: cannot read the configuration file %s: %s", path, std::strerror(errno));
    platform::Exit(1);
  }
  char line[sizeof Settings[0].value + 64];
  for (int number = 1; std::fgets(line, sizeof line, file); number++) {
    line[std::strcspn(line, "\n")] = '\0';
    TakeLine(path, number, line);
  }
  std::fclose(file);
}

}  // namespace

const char* platform::ConfiguredValue(const char* name, const char** where) {
  if (!Read) ReadFile();
  for (const Setting& setting : Settings) {
    if (std::strcmp(setting.name, name) != 0 || setting.where[0] == '\0') continue;
    *where = setting.where;
    return setting.value;
  }
  return nullptr;
}
