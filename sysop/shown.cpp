// Text for the sysop; see shown.h.
#include "sysop/shown.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "base/sysop_text.h"

namespace sysop {

std::string Shown(std::string_view text) {
  // The routine counts in 16 bits, and each byte takes at most four: a part at a time.
  constexpr size_t Part = 4096;
  std::string out;
  char escaped[4 * Part + 1];
  for (size_t at = 0; at < text.size(); at += Part) {
    size_t count = std::min(text.size() - at, Part);
    out.append(escaped, EscapeText(reinterpret_cast<const uint8_t*>(text.data() + at), static_cast<uint16_t>(count),
                                   escaped, sizeof escaped));
  }
  return out;
}

std::string UserName() {
  const std::string uid = std::to_string(geteuid());
  std::ifstream users("/etc/passwd");
  for (std::string entry; std::getline(users, entry);) {
    size_t name = entry.find(':'), password = entry.find(':', name + 1), id = entry.find(':', password + 1);
    if (id != std::string::npos && entry.compare(password + 1, id - password - 1, uid) == 0) return entry.substr(0, name);
  }
  return "uid " + uid;
}

}  // namespace sysop
