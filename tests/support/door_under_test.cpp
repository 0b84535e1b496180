// The door under test and the Linux program's launcher; see door_under_test.h.
#include "tests/support/door_under_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/line_helpers.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The PATH of the Linux program: the node's folders as absolute paths.
std::string PathOf(const std::string& node, const std::vector<std::string>& folders) {
  std::string path;
  for (const std::string& folder : folders) path += (path.empty() ? "" : ":") + node + "/" + folder;
  return path;
}

// Puts NAME=value into an environment, in place of an earlier NAME.
void Assign(std::vector<std::string>& environment, const std::string& assignment) {
  const std::string name = assignment.substr(0, assignment.find('=') + 1);
  std::erase_if(environment, [&](const std::string& had) { return had.starts_with(name); });
  environment.push_back(assignment);
}

// The door's environment: the test's own without the line, configuration, locale and PATH settings
// it may carry, then the line, no configuration file, the PATH and the case's assignments.
std::vector<std::string> EnvironmentOf(const std::string& node, const Options& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; entry++) environment.push_back(*entry);
  for (const char* name : {"PHONEDOOR_COM1=", "PHONEDOOR_COM2=", "PHONEDOOR_CONFIG=", "LC_ALL=", "LC_CTYPE=", "LANG="})
    std::erase_if(environment, [name](const std::string& had) { return had.starts_with(name); });
  if (options.callerOnSocket) Assign(environment, "PHONEDOOR_COM1=fd:" + std::to_string(options.lineDescriptor));
  // The machine's own configuration file, should it have one, is no part of a test.
  Assign(environment, "PHONEDOOR_CONFIG=/dev/null");
  Assign(environment, "PATH=" + PathOf(node, options.pathFolders));
  for (const std::string& assignment : options.environment) Assign(environment, assignment);
  return environment;
}

// build/phonedoor as a child process: standard input from the keyboard's bytes, standard output and
// error into files of the launcher's own folder, the line on fd 3.
class LinuxLauncher : public Launcher {
 public:
  explicit LinuxLauncher(std::function<void()> wire)
      : wire_(std::move(wire)),
        top_(lines::TempDirectory("phonedoor-run")),
        in_(top_ + "/stdin"),
        out_(top_ + "/stdout"),
        err_(top_ + "/stderr") {}
  ~LinuxLauncher() override {
    if (running_) Kill();
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }

  int Start(const std::string& node, const Options& options) override {
    std::ofstream(in_, std::ios::binary) << options.keyboard;
    // Made before the fork: other threads of the test may hold the heap's lock in the child.
    std::vector<std::string> environment = EnvironmentOf(node, options);
    std::vector<char*> envp;
    for (std::string& assignment : environment) envp.push_back(assignment.data());
    envp.push_back(nullptr);
    const std::string program = ProgramFor(options.runAsUser);
    std::vector<char*> argv;
    for (const std::string& word : options.runUnder) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child reports on this pipe what kept the door from starting; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    int pair[2] = {-1, options.ownLine};
    if (options.ownLine < 0 && options.callerOnSocket && socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
    pid_ = fork();
    lineDescriptor_ = options.lineDescriptor;
    if (pid_ == 0) RunDoor(node, options.runAsUser, argv.data(), envp.data(), pair[1], report[1]);
    close(report[1]);
    running_ = pid_ > 0;
    if (pair[1] >= 0 && pair[1] != options.ownLine) close(pair[1]);
    ReportFailedStart(report[0], program, options.runAsUser);
    return pair[0];
  }

  int Wait(int timeoutMs) override {
    for (long long until = lines::NowMs() + timeoutMs; running_;) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        running_ = false;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
      if (lines::NowMs() > until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (running_) Kill();
    return -1;
  }

  std::string Local() override { return lines::ReadWholeFile(out_); }
  std::string Messages() override { return lines::ReadWholeFile(err_); }
  pid_t Pid() const { return pid_; }

 private:
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    running_ = false;
  }

  // The program to run: build/phonedoor itself, or for another user a copy in the launcher's own
  // folder, opened to every user, since the build may lie under a home folder only its owner enters.
  std::string ProgramFor(uid_t user) const {
    if (user == 0) return PHONEDOOR_BINARY;
    const std::string copy = top_ + "/phonedoor";
    std::error_code failed;
    fs::copy_file(PHONEDOOR_BINARY, copy, fs::copy_options::overwrite_existing, failed);
    if (!failed) fs::permissions(top_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, failed);
    if (failed) ADD_FAILURE() << "cannot copy " << PHONEDOOR_BINARY << " to " << copy << ": " << failed.message();
    return copy;
  }

  // What a child that did not reach the door wrote on the report pipe, as the test's failure.
  static void ReportFailedStart(int report, const std::string& program, uid_t user) {
    StartFailure failure{};
    ssize_t got = read(report, &failure, sizeof failure);
    close(report);
    if (got != static_cast<ssize_t>(sizeof failure)) return;
    ADD_FAILURE() << "the door did not start: " << failure.step << " " << program << " as user " << user << ": "
                  << std::strerror(failure.error);
  }

  [[noreturn]] void RunDoor(const std::string& node, uid_t user, char* const* arguments, char* const* environment,
                            int line, int report) {
    dup2(open(in_.c_str(), O_RDONLY), STDIN_FILENO);
    dup2(open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    if (wire_) wire_();
    if (line >= 0) dup2(line, lineDescriptor_);
    // The report pipe goes above the descriptors the door may be given.
    report = fcntl(report, F_DUPFD_CLOEXEC, 256);
    for (int fd = 3; fd < 256; fd++)
      if (line < 0 || fd != lineDescriptor_) close(fd);
    if (chdir(node.c_str()) != 0) Abandon(report, "chdir to the node for");
    if (user != 0 && (setgid(user) != 0 || setuid(user) != 0)) Abandon(report, "setuid to run");
    execve(arguments[0], arguments, environment);
    Abandon(report, "exec");
  }

  struct StartFailure {
    const char* step;
    int error;
  };

  // In the child between fork and exec: only a write and the exit.
  [[noreturn]] static void Abandon(int report, const char* step) {
    StartFailure failure{step, errno};
    [[maybe_unused]] ssize_t written = write(report, &failure, sizeof failure);
    _exit(127);
  }

  std::function<void()> wire_;
  int lineDescriptor_ = 3;
  std::string top_, in_, out_, err_;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace

SysopRun RunSysop(const std::string& folder, const std::string& words) {
  std::string command = std::string(PHONEDOOR_BINARY) + " " + words + " --directory '" + folder + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  SysopRun run{-1, ""};
  char block[4096];
  for (size_t got; (got = fread(block, 1, sizeof block, pipe)) > 0;) run.out.append(block, got);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Door32Sys(const std::string& commType, const std::string& handle, const std::string& emulation) {
  return commType + "\r\n" + handle + "\r\n38400\r\nBoard\r\n7\r\nJo Caller\r\nJo\r\n100\r\n45\r\n" + emulation + "\r\n1\r\n";
}

std::string LongDoorSys(const std::string& first, int count, const std::string& graphics,
                        const std::map<int, std::string>& changed) {
  std::string bytes;
  for (int n = 1; n <= count; n++) {
    auto given = changed.find(n);
    bytes += (given != changed.end() ? given->second
              : n == 1               ? first
              : n == 2               ? "38400"
              : n == 19              ? "45"
              : n == 20              ? graphics
                                     : "Y") +
             "\r\n";
  }
  return bytes;
}

std::string DorInfo(const std::string& port, const std::string& graphics, int count,
                    const std::map<int, std::string>& changed) {
  const std::string all[] = {"Night Owl BBS", "Sam", "Sysop", port, "2400 BAUD,N,8,1", "0", "JO", "CALLER",
                             "Springfield", graphics, "10", "45", "-1"};
  std::string bytes;
  for (int n = 1; n <= count; n++) {
    auto given = changed.find(n);
    bytes += (given != changed.end() ? given->second : all[n - 1]) + "\r\n";
  }
  return bytes;
}

std::unique_ptr<Launcher> StartLinux() { return StartLinux(nullptr); }

std::unique_ptr<Launcher> StartLinux(std::function<void()> wire) {
  return std::make_unique<LinuxLauncher>(std::move(wire));
}

Door::Door(const Options& options) : Door(StartLinux(), Program::Linux, options) {}

Door::Door(Program program, const Options& options)
    : Door(program == Program::Dos ? StartDos() : StartLinux(), program, options) {}

Door::Door(std::unique_ptr<Launcher> launcher, const Options& options)
    : Door(std::move(launcher), Program::Linux, options) {}

Door::Door(std::unique_ptr<Launcher> launcher, Program program, const Options& options)
    : launcher_(std::move(launcher)),
      program_(program),
      patience_(program == Program::Dos ? DosPatience : 1),
      node_(lines::TempDirectory("phonedoor-e2e")) {
  // Root made the folder; the door's own user must be able to write its work file there.
  if (options.runAsUser != 0) fs::permissions(node_, fs::perms::all);
  if (options.withDropFile) Write("DOOR.SYS", options.doorSys);
  for (const auto& [name, bytes] : options.files) Write(name, bytes);
  if (options.prepare) options.prepare(node_);
  if (!launcher_) {
    ADD_FAILURE() << "this program cannot be started here";
    return;
  }
  caller_ = launcher_->Start(node_, options);
}

Door::~Door() {
  launcher_.reset();
  if (caller_ >= 0) close(caller_);
  std::error_code ignored;
  fs::remove_all(node_, ignored);
}

pid_t Door::Pid() const {
  auto* process = dynamic_cast<const LinuxLauncher*>(launcher_.get());
  return process ? process->Pid() : -1;
}

void Door::Type(const std::string& keys) {
  if (caller_ >= 0) send(caller_, keys.data(), keys.size(), MSG_NOSIGNAL);
}

bool Door::WaitFor(const std::string& text, int timeoutMs) {
  return caller_ >= 0 && lines::ReadUntil(caller_, received, text, timeoutMs * patience_);
}

void Door::HangUp() {
  if (caller_ >= 0) close(caller_);
  caller_ = -1;
}

int Door::Finish(int timeoutMs) {
  if (finished_ || !launcher_) return status_;
  // The caller goes on reading while the door ends, so that a full line never holds it up.
  std::atomic<bool> ended = false;
  std::thread caller([&] {
    while (!ended && caller_ >= 0 && lines::ReadSome(caller_, received, 20)) {}
  });
  status_ = launcher_->Wait(timeoutMs * patience_);
  ended = true;
  caller.join();
  if (caller_ >= 0) lines::ReadRest(caller_, received, 100);
  local = launcher_->Local();
  errors = launcher_->Messages();
  finished_ = true;
  return status_;
}

int Door::LeaveAtMenu() {
  bool menu = WaitFor("Your choice (1-7): ");
  if (menu) Type("7\r");
  int status = Finish();
  return menu ? status : -2;
}

std::string Door::File(const std::string& name) const { return lines::ReadWholeFile(node_ + "/" + name); }

bool Door::Exists(const std::string& name) const { return fs::exists(node_ + "/" + name); }

std::string Door::Message(const std::string& text) const {
  std::string escaped;
  for (unsigned char c : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    escaped += c < 32 || (c >= 127 && c <= 0x9F) ? hex : c == '\\' ? "\\\\" : std::string(1, static_cast<char>(c));
  }
  return escaped + (program_ == Program::Dos ? "\r\n" : "\n");
}

std::string Door::FailureNote(const std::string& name, const std::string& reason) const {
  if (program_ == Program::Dos) return "";
  return "phonedoor: " + (name[0] == '/' ? name : node_ + "/" + name) + ": " + reason + "\n";
}

void Door::Write(const std::string& name, const std::string& bytes) const {
  fs::path path = fs::path(node_) / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void OnEitherProgram::SetUp() {
  if (GetParam() == Program::Dos && !StartDos())
    GTEST_SKIP() << "the DOS program is not run here: build/PHONEDOR.COM or dosbox is missing";
}

std::string ProgramName(const testing::TestParamInfo<Program>& info) {
  return info.param == Program::Dos ? "Dos" : "Linux";
}

void PrintTo(Program program, std::ostream* out) { *out << (program == Program::Dos ? "Dos" : "Linux"); }

}  // namespace e2e
