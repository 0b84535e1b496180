// The local console on Linux: standard output for the echo, standard error for the console's own
// messages, standard input for the local keyboard. Its terminal settings are saved at start and put
// back on every way out.
#pragma once

namespace posix {

void SaveConsole();
// Safe in a signal handler.
void RestoreConsole();

}  // namespace posix

