// The end-to-end harness; see harness.h.
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/phonedir/expected_screens.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// constructor goes on to fork.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file that cannot be opened gives an empty string, the same as an empty file; Exists tells the
// two apart.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs in the forked child and either becomes the door or exits with 120, 121 or 122, which Finish
// then returns like any status of the door's own.
[[noreturn]] void StartDoor(const Options& options, const std::string& top, const std::string& node, int line) {
  int in = open((top + "/stdin").c_str(), O_RDONLY);
  int out = open((top + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open((top + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (line >= 0) {
    dup2(line, 3);
    setenv("PHONEDOOR_COM1", "fd:3", 1);
  } else {
    unsetenv("PHONEDOOR_COM1");
  }
  // The child inherited both ends of the socket pair. A copy of the caller's end left open here
  // would keep the door from seeing the line close after HangUp.
  for (int fd = 4; fd < 256; fd++) close(fd);
  unsetenv("PHONEDOOR_COM2");
  setenv("PATH", "", 1);
  // These come after the defaults above, so a test can override PHONEDOOR_COM1 or PATH. putenv
  // keeps the pointer it is given, hence the copy that is not freed.
  for (const std::string& assignment : options.environment) putenv(strdup(assignment.c_str()));
  if (chdir(node.c_str()) != 0) _exit(120);
  // The group goes first, because after setuid the process may no longer have the right to change
  // it.
  if (options.runAsUser != 0 && (setgid(options.runAsUser) != 0 || setuid(options.runAsUser) != 0)) _exit(121);
  std::vector<char*> argv = {const_cast<char*>(PHONEDOOR_BINARY)};
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(PHONEDOOR_BINARY, argv.data());
  _exit(122);
}

}  // namespace

Door::Door(const Options& options) {
  char pattern[] = "/tmp/phonedoor-e2e-XXXXXX";
  top_ = mkdtemp(pattern);
  node_ = top_ + "/node";
  fs::create_directory(node_);
  // mkdtemp makes a directory that only its owner may enter, so another user could not reach the
  // node directory.
  if (options.runAsUser != 0) {
    fs::permissions(top_, fs::perms::all);
    fs::permissions(node_, fs::perms::all);
  }
  if (options.withDropFile) Write(node_ + "/DOOR.SYS", options.doorSys);
  // Written after the default drop file, so an entry named DOOR.SYS replaces it.
  for (const auto& [name, bytes] : options.files) Write(node_ + "/" + name, bytes);
  Write(top_ + "/stdin", options.keyboard);
  int pair[2] = {-1, -1};
  if (options.callerOnSocket) socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  pid_ = fork();
  if (pid_ == 0) StartDoor(options, top_, node_, pair[1]);
  if (options.callerOnSocket) {
    close(pair[1]);
    caller_ = pair[0];
  }
}

Door::~Door() {
  // A negative status means Finish has not reaped the child, so the pid is still its own. This
  // also covers a Finish that timed out.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (caller_ >= 0) close(caller_);
  std::error_code ignored;
  fs::remove_all(top_, ignored);
}

void Door::Type(const std::string& keys) {
  if (caller_ >= 0) send(caller_, keys.data(), keys.size(), MSG_NOSIGNAL);
}

// Takes one read of at most 4096 bytes; a closed line or a timeout adds nothing.
void Door::Drain(int timeoutMs) {
  if (caller_ < 0) return;
  pollfd want = {caller_, POLLIN, 0};
  if (poll(&want, 1, timeoutMs) <= 0) return;
  char bytes[4096];
  ssize_t got = recv(caller_, bytes, sizeof bytes, MSG_DONTWAIT);
  if (got > 0) received.append(bytes, static_cast<size_t>(got));
}

// Searches everything received since the start, so a prompt that has already appeared once matches
// at once.
bool Door::WaitFor(const std::string& text, int timeoutMs) {
  long long until = NowMs() + timeoutMs;
  while (received.find(text) == std::string::npos) {
    long long left = until - NowMs();
    if (left <= 0) return false;
    Drain(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

void Door::HangUp() {
  if (caller_ >= 0) close(caller_);
  caller_ = -1;
}

// Keeps draining while it waits, since a door blocked on a full socket would never end. On a
// timeout, local and errors are left as they were.
int Door::Finish(int timeoutMs) {
  long long until = NowMs() + timeoutMs;
  while (status_ < 0) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      // A door killed by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    if (NowMs() > until) return -1;
    Drain(20);
  }
  // Bytes sent just before the exit can still be waiting in the socket.
  for (int i = 0; i < 3; i++) Drain(1);
  local = Read(top_ + "/stdout");
  errors = Read(top_ + "/stderr");
  return status_;
}

std::string Door::File(const std::string& name) const { return Read(node_ + "/" + name); }

bool Door::Exists(const std::string& name) const { return fs::exists(node_ + "/" + name); }

std::string MenuScreen(bool ansi) {
  auto colour = [ansi](char letter) { return ansi ? expect::Colour(letter) : std::string(); };
  std::string bar(59, '\xCD');
  std::string screen = ansi ? "\x1b[2J\r\n" : "^J\r\n";
  if (ansi) {
    screen += "        \x1b[0;1;34;40m\xD5" + bar + "\xB8\r\n";
    // The cursor moves stand for the spaces of the plain banner: 19 columns, 20 characters of text
    // and 20 columns fill the 59 of the bar.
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

// A call starts with one clear of its own before the menu's, so the clear sequence appears twice.
std::string StartScreen(bool ansi) { return (ansi ? "\x1b[2J\r\n" : "^J\r\n") + MenuScreen(ansi); }

}  // namespace e2e
