// The environment on Linux.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

uint16_t platform::GetEnvironment(const char* name, char* out, uint16_t cap) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  size_t length = std::strlen(value);
  std::memcpy(out, value, length < cap ? length : cap);
  return static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
}
