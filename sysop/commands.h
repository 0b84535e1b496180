// The sysop's commands: each is a switch of the program's command line that the sysop runs from a
// shell, with no call. The program's entry hands them the command line first, before the door reads
// its drop file; a command line that names none of them starts the door as a board does.
#pragma once

namespace sysop {

class Words;

// What a command returns when its words are not its usage, once it has said which one is wrong: the
// usage line follows, and the status is 1.
inline constexpr int WrongWords = -1;

struct Command {
  const char* name;  // the switch that starts it
  // Runs it over the command line's other words; returns the exit status.
  int (*run)(Words& words);
  const char* usage;  // its words after "phonedoor ", for the usage line
};

// When one of the words is a command's switch (alone, or with "=VALUE"), runs that command and ends
// the program with its status. Otherwise returns, and nothing has changed.
void RunSysopCommand(int count, char** words);

}  // namespace sysop
