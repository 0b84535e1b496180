// Escaped text for the sysop; see shown.h.
#include "sysop/shown.h"

#include <algorithm>
#include <cstdint>

#include "base/sysop_text.h"

namespace sysop {

std::string Shown(std::string_view text) {
  // Each byte takes at most four; the routine counts in 16 bits.
  size_t count = std::min<size_t>(text.size(), 0xFFFE / 4);
  std::string out(count * 4 + 1, '\0');
  uint16_t length = EscapeText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(count), out.data(),
                               static_cast<uint16_t>(out.size()));
  out.resize(length);
  return out;
}

}  // namespace sysop
