// The command line on Linux: argv, its first word (the program's name) left out.
#include "platform/posix/arguments.h"

#include <cstring>

#include "platform/platform.h"

namespace {

int Count = 0;
char** Words = nullptr;

}  // namespace

void posix::SetArguments(int argc, char** argv) {
  Count = argc > 1 ? argc - 1 : 0;
  Words = argv + 1;
}

uint16_t platform::ArgumentCount() { return static_cast<uint16_t>(Count > 0xFFFF ? 0xFFFF : Count); }

uint16_t platform::GetArgument(uint16_t n, char* out, uint16_t cap) {
  if (n >= ArgumentCount()) return 0;
  size_t length = std::strlen(Words[n]);
  std::memcpy(out, Words[n], length < cap ? length : cap);
  return static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
}
