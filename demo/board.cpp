// A demo board for trying the door as a caller: it listens for telnet on 127.0.0.1 only, and for each
// connection asks the caller's client for character mode and server echo, writes a fresh node
// directory with a DOOR.SYS (first port, 9600, ANSI) and runs the door there on the socket as
// PHONEDOOR_COM1=telnet:3, with the board's directory, which holds the shared PHONE.LST, on its PATH.
//
//   demo-board [--port N] [--dir BOARD_DIRECTORY] [--door PATH_OF_PHONEDOOR]
//
// The port defaults to 2323 (0 takes any free one), the directory to the current one, the door to the
// phonedoor beside this program.
#include <arpa/inet.h>
#include <fcntl.h>
#include <limits.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr unsigned char Iac = 255, Will = 251, Echo = 1, SuppressGoAhead = 3;
constexpr char DoorSys[] = "COM1:\r\n1\r\n9600\r\n60\r\nG\r\nDEMO CALLER\r\n";

struct Settings {
  int port = 2323;
  std::string directory = ".";
  std::string door;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "demo-board: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::string BesideThisProgram(const char* name) {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length < 0) return name;
  self[length] = '\0';
  return (fs::path(self).parent_path() / name).string();
}

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: demo-board [--port N] [--dir BOARD_DIRECTORY] [--door PATH_OF_PHONEDOOR]\n");
  std::exit(2);
}

Settings ReadArguments(int argc, char** argv) {
  Settings settings;
  settings.door = BesideThisProgram("phonedoor");
  for (int i = 1; i < argc; i += 2) {
    std::string name = argv[i];
    if (i + 1 == argc) Usage();
    if (name == "--port") settings.port = std::atoi(argv[i + 1]);
    else if (name == "--dir") settings.directory = argv[i + 1];
    else if (name == "--door") settings.door = argv[i + 1];
    else Usage();
  }
  settings.directory = fs::absolute(settings.directory).lexically_normal().string();
  settings.door = fs::absolute(settings.door).string();
  return settings;
}

int Listen(int port) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) Fail("socket");
  int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) Fail("bind 127.0.0.1:" + std::to_string(port));
  if (listen(listener, 8) < 0) Fail("listen");
  return listener;
}

int ListeningPort(int listener) {
  sockaddr_in address = {};
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

// The door on the caller's socket, in the node directory; never returns.
[[noreturn]] void RunDoor(const Settings& settings, const std::string& node, int caller) {
  if (chdir(node.c_str()) != 0) _exit(120);
  int nothing = open("/dev/null", O_RDWR);
  dup2(nothing, STDIN_FILENO);
  dup2(nothing, STDOUT_FILENO);
  dup2(caller, 3);
  for (int fd = 4; fd < 1024; fd++) close(fd);
  setenv("PHONEDOOR_COM1", "telnet:3", 1);
  unsetenv("PHONEDOOR_COM2");
  const char* path = std::getenv("PATH");
  setenv("PATH", (settings.directory + (path ? ":" + std::string(path) : "")).c_str(), 1);
  execl(settings.door.c_str(), settings.door.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

// One call: the node directory is made fresh, and removed again when the door has ended.
[[noreturn]] void ServeNode(const Settings& settings, int number, int caller) {
  signal(SIGCHLD, SIG_DFL);
  const unsigned char ask[] = {Iac, Will, Echo, Iac, Will, SuppressGoAhead};
  if (write(caller, ask, sizeof ask) != sizeof ask) _exit(1);
  std::string node = settings.directory + "/node" + std::to_string(number);
  std::error_code ignored;
  fs::remove_all(node, ignored);
  fs::create_directories(node);
  std::ofstream(node + "/DOOR.SYS", std::ios::binary) << DoorSys;
  pid_t door = fork();
  if (door == 0) RunDoor(settings, node, caller);
  close(caller);
  int status = 0;
  waitpid(door, &status, 0);
  fs::remove_all(node, ignored);
  if (WIFEXITED(status)) std::printf("node %d: the door ended with status %d\n", number, WEXITSTATUS(status));
  else std::printf("node %d: the door ended by signal %d\n", number, WTERMSIG(status));
  std::fflush(stdout);
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings = ReadArguments(argc, argv);
  if (access(settings.door.c_str(), X_OK) != 0) Fail(settings.door);
  int listener = Listen(settings.port);
  std::printf("demo board on 127.0.0.1 port %d, directory %s; call it with: telnet 127.0.0.1 %d\n",
              ListeningPort(listener), settings.directory.c_str(), ListeningPort(listener));
  std::fflush(stdout);
  signal(SIGCHLD, SIG_IGN);  // the node processes reap themselves
  for (int number = 1;; number++) {
    sockaddr_in from = {};
    socklen_t size = sizeof from;
    int caller = accept(listener, reinterpret_cast<sockaddr*>(&from), &size);
    if (caller < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      Fail("accept");
    }
    std::printf("node %d: a call from %s:%d\n", number, inet_ntoa(from.sin_addr), ntohs(from.sin_port));
    std::fflush(stdout);
    if (fork() == 0) {
      close(listener);
      ServeNode(settings, number, caller);
    }
    close(caller);
  }
}
