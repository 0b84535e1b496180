// The local console on Linux: standard output for the echo, standard input for the local keyboard
// (and standard error for the console's own messages, messages.h). Its terminal settings are saved
// at start and put back on every way out.
#pragma once

namespace posix {

// Saves the terminal settings and chooses how the echo is shown: on a terminal with a UTF-8 locale
// the code page 437 bytes become their UTF-8 characters, elsewhere every byte goes out as it is.
void StartConsole();
// Safe in a signal handler.
void RestoreConsole();

// Standard output is also the caller's line (the stdio line). While that line is open the local
// screen is never cleared; once it carries the call, the echo goes nowhere.
enum class StdoutRole { Console, LineOpen, Line };
void SetStdoutRole(StdoutRole role);

}  // namespace posix
