// The command line on Linux: main hands its argv to the platform before anything else runs.
#pragma once

namespace posix {

void SetArguments(int argc, char** argv);

}  // namespace posix
