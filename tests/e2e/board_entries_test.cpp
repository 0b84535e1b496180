// The README's door entries for two boards on Linux, each run as its board runs it: the entry's
// tokens filled in, through /bin/bash -c with phonedoor found on PATH, the board's own drop file
// (tests/boards/) and a configuration file giving the shared directory, the caller on the board's
// kind of line. Each caller adds an entry with the Enter its line carries; it lands in the shared
// PHONE.LST, and the screens are in colour. A WWIV entry fits the board's 79 characters.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

namespace fs = std::filesystem;

// How the board hands the caller over.
enum class Mode { Door32Socket, ListenPort, Stdio };

struct Entry {
  const char* board;  // its folder in tests/boards/
  const char* mode;
  std::string entry;  // as the README writes it
  Mode how;
  std::string dropFile;
  std::string enter;  // the Enter the caller's keys reach the door with
};

// WWIV's DOOR32 mode hands its socket over under descriptor 4, which its door32.sys names.
constexpr int Door32Handle = 4;

const Entry Entries[] = {
    {"wwiv", "DOOR32 (Socket)", "phonedoor %E", Mode::Door32Socket, "door32.sys", "\r"},
    {"wwiv", "Listen Socket Port", "phonedoor %R --line connect:127.0.0.1:%Z", Mode::ListenPort, "door.sys", "\r"},
    {"wwiv", "STDIO", "phonedoor %R --line stdio", Mode::Stdio, "door.sys", std::string("\r\0", 2)},
    {"enigma", "io stdio", R"("args": ["{dropFilePath}", "--line", "stdio", "--node", "{node}"])", Mode::Stdio,
     "DOOR.SYS", "\r"},
    {"enigma", "io socket", R"("args": ["{dropFilePath}", "--line", "connect:127.0.0.1:{srvPort}", "--node", "{node}"])",
     Mode::ListenPort, "DOOR.SYS", "\r"},
};

const std::string& Stored = expect::NightOwlStored;

std::string ReadSource(const std::string& path) { return lines::ReadWholeFile(std::string(PHONEDOOR_SOURCE_DIR) + "/" + path); }

void Replace(std::string& text, const std::string& token, const std::string& value) {
  for (size_t at = 0; (at = text.find(token, at)) != std::string::npos; at += value.size()) text.replace(at, token.size(), value);
}

// The command the board runs: WWIV fills its tokens in; ENiGMA passes its args as words.
std::string CommandOf(const Entry& e, int port) {
  std::string command = e.entry;
  if (std::string(e.board) == "enigma") {
    command = "phonedoor";
    std::string args = e.entry.substr(e.entry.find('[') + 1);
    for (size_t open = 0; (open = args.find('"', open)) != std::string::npos;) {
      size_t close = args.find('"', open + 1);
      command += " " + args.substr(open + 1, close - open - 1);
      open = close + 1;
    }
  }
  Replace(command, "%E", e.dropFile);
  Replace(command, "%R", e.dropFile);
  Replace(command, "{dropFilePath}", e.dropFile);
  Replace(command, "%Z", std::to_string(port));
  Replace(command, "{srvPort}", std::to_string(port));
  Replace(command, "{node}", "1");
  return command;
}

std::string Keys(const std::string& enter) {
  std::string keys;
  for (const char* answer : {"1", "Night Owl BBS", "y", "555-1234", "2400", "24 hrs 7 days", "tnet", "y", "7"})
    keys += answer + enter;
  return keys;
}

TEST(BoardEntries, EachReadmeEntryRunsAsItsBoardRunsIt) {
  const std::string readme = ReadSource("README.md");
  for (const Entry& e : Entries) {
    const std::string what = std::string(e.board) + " " + e.mode;
    EXPECT_NE(readme.find("`" + e.entry + "`"), std::string::npos) << what << ": not in the README";
    if (std::string(e.board) == "wwiv") {
      EXPECT_LE(e.entry.size(), 79u) << what;
    }

    lines::Listener board;
    ASSERT_TRUE(board.Ready());
    e2e::Options options;
    options.withDropFile = false;
    options.files = {{e.dropFile, ReadSource("tests/boards/" + std::string(e.board) + "/" + e.dropFile)},
                     {"phonedoor.conf", "directory=shared\n"},
                     {"shared/PHONE.LST", ""}};
    options.environment = {"PHONEDOOR_CONFIG=phonedoor.conf", "PHONEDOOR_COM1=absent"};
    options.pathFolders = {"bin"};
    options.prepare = [](const std::string& node) {
      fs::create_directories(node + "/bin");
      fs::create_symlink(PHONEDOOR_BINARY, node + "/bin/phonedoor");
    };
    options.runUnder = {"/bin/bash", "-c", CommandOf(e, board.Port())};
    options.callerOnSocket = e.how == Mode::Door32Socket;
    options.lineDescriptor = Door32Handle;
    int terminal = -1, far = -1;
    if (e.how == Mode::Stdio) {
      ASSERT_EQ(openpty(&terminal, &far, nullptr, nullptr, nullptr), 0);
    }
    e2e::Door door(e2e::StartLinux([far] {
      if (far < 0) return;
      dup2(far, STDIN_FILENO);
      dup2(far, STDOUT_FILENO);
    }), options);
    if (far >= 0) close(far);
    int caller = e.how == Mode::ListenPort ? board.Accept() : terminal;
    std::string seen;
    if (e.how == Mode::Door32Socket) {
      ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << what << door.errors;
      door.Type(Keys(e.enter));
      EXPECT_EQ(door.Finish(), 0) << what;
      seen = door.received;
    } else {
      ASSERT_GE(caller, 0) << what;
      ASSERT_TRUE(lines::ReadUntil(caller, seen, "Your choice (1-7): ")) << what;
      const std::string keys = Keys(e.enter);
      ASSERT_EQ(write(caller, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      EXPECT_EQ(door.Finish(), 0) << what;
      lines::ReadRest(caller, seen);
      close(caller);
    }
    EXPECT_NE(seen.find("\x1b[0;1;32;40m"), std::string::npos) << what << ": no colour";
    EXPECT_EQ(door.File("shared/PHONE.LST"), Stored) << what;
    EXPECT_FALSE(door.Exists("PHONE.LST")) << what;
  }
}

}  // namespace
