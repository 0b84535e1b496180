// The words of a sysop command; see words.h.
#include "sysop/words.h"

#include "phonedir/command_line.h"
#include "phonedir/main.h"
#include "platform/posix/arguments.h"

namespace sysop {

// Copies the arguments into a list that the Take calls shorten; ReadAsDoor passes on what is left,
// so a command takes its own switches before that.
Words::Words(int count, char** words) : words_(words, words + count) {}

std::optional<std::string> Words::TakeValue(std::string_view name) {
  for (auto word = words_.begin(); word != words_.end(); ++word) {
    std::string_view text = *word;
    if (text == name) {
      std::string value = word + 1 == words_.end() ? "" : *(word + 1);
      // When the switch is the last word just that one goes, as word + 2 would lie past the end.
      words_.erase(word, word + 1 == words_.end() ? word + 1 : word + 2);
      return value;
    }
    // The '=' must follow the name at once: "--name" does not match "--names=2".
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
      std::string value(text.substr(name.size() + 1));
      words_.erase(word);
      return value;
    }
  }
  return std::nullopt;
}

// Belongs after TakeValue, or it would take the 3 of "--name 3".
std::vector<std::string> Words::TakeNumbers() {
  std::vector<std::string> numbers;
  std::erase_if(words_, [&](const std::string& word) {
    bool number = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (number) numbers.push_back(word);
    return number;
  });
  return numbers;
}

bool Words::TakeFlag(std::string_view name) {
  for (auto word = words_.begin(); word != words_.end(); ++word)
    if (*word == name) {
      words_.erase(word);
      return true;
    }
  return false;
}

void Words::ReadAsDoor() {
  // The door's reader takes an argv, its first word the program's name.
  doorWords_ = {const_cast<char*>("phonedoor")};
  // These pointers lead into words_, so a later Take call would leave them stale.
  for (std::string& word : words_) doorWords_.push_back(word.data());
  posix::SetArguments(static_cast<int>(doorWords_.size()), doorWords_.data());
  ReadCommandLine();
  LocateDirectory();
}

}  // namespace sysop
