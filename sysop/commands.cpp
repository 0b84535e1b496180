// The table of the sysop's commands and its dispatch; see commands.h.
#include "sysop/commands.h"

#include <cstdio>
#include <string_view>

#include "platform/platform.h"
#include "sysop/export.h"
#include "sysop/words.h"

namespace sysop {
namespace {

// One row a command, in the order of the usage lines.
constexpr Command Commands[] = {
    {.name = "--export", .run = RunExport, .usage = "--export csv|json|html [--directory PATH]"},
};

bool Names(const Command& command, std::string_view word) {
  std::string_view name = command.name;
  return word.starts_with(name) && (word.size() == name.size() || word[name.size()] == '=');
}

const Command* FindCommand(int count, char** words) {
  for (int i = 0; i < count; i++)
    for (const Command& command : Commands)
      if (Names(command, words[i])) return &command;
  return nullptr;
}

[[noreturn]] void End(int status) {
  std::fflush(stdout);
  platform::Exit(static_cast<uint8_t>(status));
}

}  // namespace

void RunSysopCommand(int count, char** words) {
  const Command* command = FindCommand(count, words);
  if (command == nullptr) return;
  Words rest(count, words);
  int status = command->run(rest);
  if (status == WrongWords) {
    std::fprintf(stderr, "Usage: phonedoor %s\n", command->usage);
    status = 1;
  }
  End(status);
}

}  // namespace sysop
