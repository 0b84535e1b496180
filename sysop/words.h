// The words of a sysop command's command line. The command takes its own switches from them; what is
// left is read as the door reads a call's command line (the drop file, --directory, --line, --log), so
// that a command works on the files a call with the same words would use.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sysop {

class Words {
 public:
  // The words after the program's name.
  Words(int count, char** words);

  // Takes the switch name, with its value after '=' or as the next word. No value when the switch
  // is not there; an empty one when it has none.
  std::optional<std::string> TakeValue(std::string_view name);
  // Takes every word left that is a bare number (digits only), in order.
  std::vector<std::string> TakeNumbers();
  // Takes the switch name, which has no value; whether it was there.
  bool TakeFlag(std::string_view name);
  // Hands every word left to the door's own command-line reader, then finds PHONE.LST as a call
  // does (DirectoryPath, phonedir/main.h). A mistake in them ends the program as it ends a call.
  void ReadAsDoor();

 private:
  std::vector<std::string> words_;
  // The argv the door's reader was given, kept for as long as the program may look at it.
  std::vector<char*> doorWords_;
};

}  // namespace sysop
