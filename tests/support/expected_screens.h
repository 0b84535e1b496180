// What the caller receives from the menu and the directory operations, built from the column layout,
// the prompts and the colour sequences: shared by the scripted-caller tests and the end-to-end tests.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace expect {

struct Board {
  std::string name, phone, baud, hours, system;
};

// The sample boards of the end-to-end listings: one remote, one local, one with no system.
inline const Board Central{"TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET"};
inline const Board Owl{"NIGHT OWL", "*   555-9876", "9600", "MON-FRI 8PM-6AM", "KORVO"};
inline const Board Harbour{"HARBOUR", "415-321-0000", "1200", "WEEKENDS", ""};

inline std::string Padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// The stored line of a board whose phone field is already 12 characters.
inline std::string Stored(const Board& b) {
  return Padded(b.name, 20) + "  " + b.phone + "  " + Padded(b.baud, 5) + "  " + Padded(b.hours, 25) + " " + b.system;
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// What the caller's typing echoes: control bytes never come back.
inline std::string Echo(const std::string& typed) {
  std::string echo;
  for (char c : typed)
    if (static_cast<uint8_t>(c) >= 32 && c != 127) echo += c;
  return echo;
}

inline std::string Colour(char letter) {
  const std::string codes = "RYPWBGC", digits = "1357426";
  return std::string("\x1b[0;1;3") + digits[codes.find(letter)] + ";40m";
}

// What the door sends for one pass of the menu: the cleared screen, the banner, the menu and the
// choice prompt, exactly.
inline std::string MenuScreen(bool ansi) {
  auto colour = [ansi](char letter) { return ansi ? Colour(letter) : std::string(); };
  std::string bar(59, '\xCD');
  std::string screen = ansi ? "\x1b[2J\r\n" : "^J\r\n";
  if (ansi) {
    screen += "        \x1b[0;1;34;40m\xD5" + bar + "\xB8\r\n";
    screen += "        \xB3\x1b[19C\x1b[33mMarvolen Version 3.0\x1b[20C\x1b[34m\xB3\r\n";
    screen += "\x1b[8C\xB3 \x1b[36m\xDD \xDC \xDC \xDC \xDE\x1b[9CTandrel  Enterprises\x1b[10C\xDD \xDC \xDC \xDC \xDE \x1b[34m\xB3\r\n";
    screen += "\x1b[8C\xB3 \x1b[36m" + std::string(9, '\xDB') + "   \x1b[37mFreeware - share it with any sysop  \x1b[36m" +
              std::string(9, '\xDB') + "\x1b[34m \xB3\r\n";
    screen += "\x1b[8C\xD4" + bar + "\xBE\r\n";
  } else {
    screen += "        \xD5" + bar + "\xB8\r\n";
    screen += "        \xB3                   Marvolen Version 3.0                    \xB3\r\n";
    screen += "        \xB3 \xDD \xDC \xDC \xDC \xDE         Tandrel  Enterprises          \xDD \xDC \xDC \xDC \xDE \xB3\r\n";
    screen += "        \xB3 " + std::string(9, '\xDB') + "   Freeware - share it with any sysop  " + std::string(9, '\xDB') +
              " \xB3\r\n";
    screen += "        \xD4" + bar + "\xBE\r\n";
  }
  screen += colour('C') + std::string(60, ' ') + "\r\n \r\n" + colour('Y');
  for (const char* line : {"1.  Add a new telephone number", "2.  Delete an existing telephone number",
                           "3.  List all the telephone numbers", "4.  List telephone numbers by area code",
                           "5.  List telephone numbers by board type", "6.  Search for a specific string",
                           "7.  Exit this program"})
    screen += std::string(10, ' ') + line + "\r\n";
  screen += "  \r\n" + colour('G') + "          Your choice (1-7): ";
  return screen;
}

// What it sends from the start of a call up to the first choice prompt.
inline std::string StartScreen(bool ansi) { return (ansi ? "\x1b[2J\r\n" : "^J\r\n") + MenuScreen(ansi); }

inline const char SearchPrompt[] = "          Search string: ";
inline const char AreaPrompt[] = "          Which area code (Local = '*')? ";
inline const char TypePrompt[] = "          Which board system? ";
inline const char NamePrompt[] = "          What is the name? ";

// The pieces of a listing, in either form.
struct Screen {
  bool ansi;

  std::string Paint(char letter) const { return ansi ? Colour(letter) : ""; }
  std::string Clear() const { return ansi ? "\x1b[2J\r\n" : "^J\r\n"; }

  std::string Header() const {
    std::string box = ansi ? "\x1b[0;1;34;40m" : "";
    std::string heading =
        ansi ? "\xB3      \x1b[37mName          \x1b[33mTelephone   \x1b[32mMax Baud   \x1b[36mOperating Times         "
               "\x1b[31mSystem\x1b[0;1;34;40m  \xB3"
             : "\xB3      Name          Telephone   Max Baud   Operating Times         System  \xB3";
    return box + "\xDA" + std::string(75, '\xC4') + "\xBF\r\n" + heading + "\r\n" + box + "\xC0" +
           std::string(75, '\xC4') + "\xD9\r\n" + Paint('W') +
           "              * An asterisk indicates a local phone number *\r\n  \r\n";
  }

  // A row from its five shown fields.
  std::string Row(const std::string& name, const std::string& phone, const std::string& baud,
                  const std::string& hours, const std::string& system) const {
    return Paint('W') + name + "  " + Paint('Y') + phone + "  " + Paint('G') + baud + "  " + Paint('C') + hours +
           "  " + Paint('R') + system + "\r\n";
  }
  std::string Row(const Board& b) const {
    return Row(Padded(b.name, 20), b.phone, Padded(b.baud, 5), Padded(b.hours, 25), b.system.substr(0, 8));
  }

  // A question of a listing or of the delete, answered.
  std::string Question(const std::string& prompt, const std::string& typed) const {
    return Paint('W') + prompt + Echo(typed) + "\r\n\r\n";
  }
  std::string PageBreak(const std::string& key) const {
    return "  \r\n" + Paint('Y') + "Continue (Y/N)? " + Echo(key) + "\r\n";
  }
  std::string End(const std::string& key) const {
    return "  \r\n" + Paint('C') + "END OF FILE\r\n  \r\n" + Paint('Y') + "(M)enu or (E)xit? " + Echo(key) + "\r\n";
  }

  // A whole listing of these boards: a page break after every fifteenth row, answered in turn with
  // breaks, and the end answered with endKey unless a break was declined.
  std::string Listing(const std::vector<Board>& boards, const std::vector<std::string>& breaks = {},
                      const std::string& endKey = "m") const {
    std::string screen = Clear() + Header();
    size_t page = 0;
    for (size_t i = 0; i < boards.size(); i++) {
      screen += Row(boards[i]);
      if ((i + 1) % 15 != 0) continue;
      const std::string answer = page < breaks.size() ? breaks[page++] : "";
      screen += PageBreak(answer);
      if (answer != "y" && answer != "Y") return screen;
      screen += Clear() + Header();
    }
    return screen + End(endKey);
  }
};

// The add of the tests that add one entry: its answers, a local number and the confirmation yes, as
// the caller types them after choice 1; the line it stores, with its line end; and all the caller
// receives from the cleared screen to the confirmation.
inline const std::string NightOwlAnswers = "Night Owl BBS\ry\r555-1234\r2400\r24 hrs 7 days\rtnet\ry\r";
inline const std::string NightOwlStored =
    "NIGHT OWL BBS       " "  *   555-1234  2400   24 HRS 7 DAYS            " " TNET\r\n";
inline std::string NightOwlDialogue() {
  const std::string yellow = Colour('Y'), green = Colour('G');
  return "\x1b[2J\r\n" +
         yellow + "Name (20 characters max): Night Owl BBS\r\n\r\n" +
         green + "Is this is a local telephone number (Y/N)? y\r\n" +
         "Phone number (xxx-xxxx): 555-1234\r\n\r\n" +
         yellow + "Maximum baud rate: 2400\r\n\r\n" +
         green + "List days/hours of operation (25 characters max .. e.g. 24 HRS 7 DAYS)\r\n" +
         "Available days & hours: 24 hrs 7 days\r\n\r\n" +
         yellow + "List the type of board system (8 characters max .. e.g. TANDNET)\r\n" +
         "Type of system: tnet\r\n\r\n" +
         NightOwlStored +
         "  \r\n" +
         Colour('W') + "Is this correct (Y/N)? y\r\n";
}

}  // namespace expect
