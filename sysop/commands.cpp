// The table of the sysop's commands and its dispatch; see commands.h.
#include "sysop/commands.h"

#include <csignal>
#include <cstdio>
#include <string_view>

#include "platform/platform.h"
#include "sysop/check.h"
#include "sysop/deleted.h"
#include "sysop/export.h"
#include "sysop/import.h"
#include "sysop/words.h"

namespace sysop {
namespace {

// One row a command, in the order of the usage lines.
constexpr Command Commands[] = {
    {.name = "--check",
     .run = RunCheck,
     .usage = "--check [DROPFILE] [--directory PATH] [--line LINE] [--log FILE] [--try-line]"},
    {.name = "--export", .run = RunExport, .usage = "--export csv|json|html [--directory PATH]"},
    {.name = "--deleted", .run = RunDeleted, .usage = "--deleted [--directory PATH]"},
    {.name = "--restore", .run = RunRestore, .usage = "--restore N [N ...] [--directory PATH]"},
    {.name = "--forget-before", .run = RunForgetBefore, .usage = "--forget-before YYYY-MM-DD [--directory PATH]"},
    {.name = "--import", .run = RunImport, .usage = "--import FILE [--directory PATH] [--dry-run]"},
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
  // A file grown past its limit fails the write, which the command then puts back, rather than
  // ending the program between two writes.
  std::signal(SIGXFSZ, SIG_IGN);
  Words rest(count, words);
  int status = command->run(rest);
  if (status == WrongWords) {
    std::fprintf(stderr, "Usage: phonedoor %s\n", command->usage);
    status = 1;
  }
  End(status);
}

}  // namespace sysop
