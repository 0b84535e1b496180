// The environment on Linux.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

uint32_t platform::GetEnvironment(const char* name, uint32_t offset, char* out, uint16_t cap) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  size_t length = std::strlen(value);
  // The test keeps length - offset from wrapping. With 10 bytes, offset 8 and cap 4, 2 are copied
  // and 10 returned.
  if (offset < length) std::memcpy(out, value + offset, length - offset < cap ? length - offset : cap);
  return static_cast<uint32_t>(length);
}
