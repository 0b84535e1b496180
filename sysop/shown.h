// Bytes from outside (a path, a name, a value of the command line) as the sysop's text shows them:
// through the door's one escaping routine (base/sysop_text.h), so that none ends a line, forges
// one or steers the terminal.
#pragma once
#include <string>
#include <string_view>

namespace sysop {

std::string Shown(std::string_view text);

}  // namespace sysop
