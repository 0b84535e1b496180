// Support for the end-to-end tests of the Linux lines; see lines_support.h.
#include "tests/e2e/lines_support.h"

#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace lines {
namespace {

namespace fs = std::filesystem;

// Deadlines use the steady clock, so setting the system time cannot stretch or cut a wait.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string TempDirectory() {
  char pattern[] = "/tmp/phonedoor-lines-XXXXXX";
  return mkdtemp(pattern);
}

// One read of what is there within ms: false at the end of fd.
bool ReadSome(int fd, std::string& into, int ms, bool* gotAny) {
  pollfd want = {fd, POLLIN, 0};
  *gotAny = false;
  // A timeout or failed poll returns true with gotAny false: nothing came, but fd has not been
  // seen to end.
  if (poll(&want, 1, ms) <= 0) return true;
  char bytes[4096];
  ssize_t got = read(fd, bytes, sizeof bytes);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // Zero is end of file; a Linux pseudo-terminal whose other side has closed gives EIO instead,
  // and both count as the end.
  if (got <= 0) return false;
  into.append(bytes, static_cast<size_t>(got));
  *gotAny = true;
  return true;
}

}  // namespace

DoorProcess::DoorProcess(const std::string& doorSys, const std::vector<std::string>& environment,
                         const std::function<void()>& wire, const std::map<std::string, std::string>& files) {
  node_ = TempDirectory();
  std::ofstream(node_ + "/DOOR.SYS", std::ios::binary) << doorSys;
  for (const auto& [name, bytes] : files) std::ofstream(node_ + "/" + name, std::ios::binary) << bytes;
  pid_ = fork();
  if (pid_ != 0) return;
  wire();
  // Cleared before the caller's assignments are applied, so a test can still set any of these
  // itself.
  for (const char* name : {"PHONEDOOR_COM1", "PHONEDOOR_COM2", "LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(name);
  setenv("PATH", "", 1);
  // putenv keeps the pointer it is given, so each string needs a copy that lives until exec.
  for (const std::string& assignment : environment) putenv(strdup(assignment.c_str()));
  if (chdir(node_.c_str()) != 0) _exit(120);
  execl(PHONEDOOR_BINARY, PHONEDOOR_BINARY, static_cast<char*>(nullptr));
  // _exit skips the exit handlers and stream buffers copied from the test process; Finish reports
  // 122 when exec fails, 120 when chdir does.
  _exit(122);
}

DoorProcess::~DoorProcess() {
  // A negative status_ means the child has not been reaped; once it has, its pid may belong to
  // another process.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(node_, ignored);
}

int DoorProcess::Finish(int timeoutMs) {
  // A stored status ends the loop at once, so repeated calls return the same result. SIGKILL (9)
  // gives 128 + 9 = 137.
  for (long long until = NowMs() + timeoutMs; status_ < 0 && NowMs() < until;) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

bool ReadUntil(int fd, std::string& into, const std::string& text, int timeoutMs) {
  long long until = NowMs() + timeoutMs;
  while (into.find(text) == std::string::npos) {
    long long left = until - NowMs();
    bool gotAny = false;
    if (left <= 0 || !ReadSome(fd, into, static_cast<int>(left < 50 ? left : 50), &gotAny)) return false;
  }
  return true;
}

void ReadRest(int fd, std::string& into, int quietMs) {
  // Each read that brings bytes starts a new quietMs wait, so the total time has no limit.
  for (bool gotAny = true; gotAny;)
    if (!ReadSome(fd, into, quietMs, &gotAny)) return;
}

PtyPair::PtyPair() {
  top_ = TempDirectory();
  socat_ = fork();
  if (socat_ == 0) {
    std::string door = "PTY,rawer,link=" + DoorEnd(), caller = "PTY,rawer,link=" + CallerEnd();
    execlp("socat", "socat", door.c_str(), caller.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (long long until = NowMs() + 5000; !ready_ && NowMs() < until;) {
    ready_ = fs::exists(DoorEnd()) && fs::exists(CallerEnd());
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void PtyPair::Cut() {
  if (socat_ <= 0) return;
  kill(socat_, SIGTERM);
  waitpid(socat_, nullptr, 0);
  // Makes a second call harmless, as when the destructor follows an explicit Cut.
  socat_ = -1;
}

PtyPair::~PtyPair() {
  Cut();
  std::error_code ignored;
  fs::remove_all(top_, ignored);
}

std::string Utf8FromCp437(const std::string& bytes) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  // A code page 437 character takes at most three bytes in UTF-8.
  std::string in = bytes, out(bytes.size() * 3, '\0');
  char* from = in.data();
  char* to = out.data();
  size_t fromLeft = in.size(), toLeft = out.size();
  iconv(convert, &from, &fromLeft, &to, &toLeft);
  iconv_close(convert);
  // toLeft counts the unused bytes: "A\xDB" reserves 6, fills 1 + 3, and is cut to 4.
  out.resize(out.size() - toLeft);
  return out;
}

}  // namespace lines
