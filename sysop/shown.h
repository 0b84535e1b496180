// Bytes from outside (a path, a name, a value of the command line) as the sysop's text shows them:
// through the door's one escaping routine (base/sysop_text.h), so that none ends a line, forges
// one or steers the terminal; and the name of the user a command runs as, which it tells or records.
#pragma once
#include <string>
#include <string_view>

namespace sysop {

std::string Shown(std::string_view text);

// The name /etc/passwd gives the effective user (read there, as the program is linked statically and
// takes no name service of the system's), else "uid N"; as it stands, not escaped.
std::string UserName();

}  // namespace sysop
