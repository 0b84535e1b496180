// Line helpers for the end-to-end tests; see line_helpers.h.
#include "tests/support/line_helpers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace lines {

namespace fs = std::filesystem;

// Lets end-to-end tests work with live descriptors, a socat process and a listening port without
// hanging on them. ReadUntil and ReadRest are loops over ReadSome, which waits in one poll and
// appends to the test's string, so bytes past the awaited text stay there for the next look.
// PtyPair and Listener do their setup in the constructor, tell through Ready whether it worked,
// and give everything back in the destructor.
size_t Fill(int fd, size_t chunk) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::string filler(chunk, '.');
  size_t total = 0;
  // before starts at 1 only to differ from total, so that a first round runs; the loop ends when a
  // round after a pause adds nothing.
  for (size_t before = 1; before != total;) {
    before = total;
    for (ssize_t put; (put = write(fd, filler.data(), filler.size())) > 0;) total += static_cast<size_t>(put);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The flags belong to the open file description, so any duplicate of fd would otherwise stay
  // non-blocking too.
  fcntl(fd, F_SETFL, flags);
  return total;
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string TempDirectory(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  return mkdtemp(pattern.data());
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// true means that fd has not ended, not that bytes came: a timeout also returns true.
bool ReadSome(int fd, std::string& into, int ms) {
  pollfd want = {fd, POLLIN, 0};
  if (poll(&want, 1, ms) <= 0) return true;
  char bytes[4096];
  ssize_t got = read(fd, bytes, sizeof bytes);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (got <= 0) return false;
  into.append(bytes, static_cast<size_t>(got));
  return true;
}

bool ReadUntil(int fd, std::string& into, const std::string& text, int timeoutMs) {
  long long until = NowMs() + timeoutMs;
  while (into.find(text) == std::string::npos) {
    long long left = until - NowMs();
    // Waits in slices of at most 50 ms, cut to what is left, so 20 ms before the deadline it waits
    // 20.
    if (left <= 0 || !ReadSome(fd, into, static_cast<int>(left < 50 ? left : 50))) return false;
  }
  return true;
}

void ReadRest(int fd, std::string& into, int quietMs) {
  // quietMs limits each silence, not the whole read; a far end that keeps sending keeps this
  // going.
  for (size_t had = std::string::npos; had != into.size();) {
    had = into.size();
    if (!ReadSome(fd, into, quietMs)) return;
  }
}

PtyPair::PtyPair() {
  top_ = TempDirectory("phonedoor-lines");
  socat_ = fork();
  if (socat_ == 0) {
    std::string door = "PTY,rawer,link=" + DoorEnd(), caller = "PTY,rawer,link=" + CallerEnd();
    execlp("socat", "socat", door.c_str(), caller.c_str(), static_cast<char*>(nullptr));
    // Reached only when socat could not be started; _exit keeps the child from running the test's
    // exit handlers and flushing its copied buffers.
    _exit(127);
  }
  // socat makes the two links some time after the fork, so they are looked for every 10 ms, for 5
  // seconds at most.
  for (long long until = NowMs() + 5000; !ready_ && NowMs() < until;) {
    ready_ = fs::exists(DoorEnd()) && fs::exists(CallerEnd());
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void PtyPair::Cut() {
  // Makes a second Cut harmless, and keeps a failed fork's -1 from kill, where it would mean every
  // process it may signal.
  if (socat_ <= 0) return;
  kill(socat_, SIGTERM);
  waitpid(socat_, nullptr, 0);
  socat_ = -1;
}

PtyPair::~PtyPair() {
  Cut();
  // With an error code remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(top_, ignored);
}

Listener::Listener(const std::string& address, int backlog) {
  sockaddr_in6 v6 = {};
  sockaddr_in v4 = {};
  bool ipv6 = address.find(':') != std::string::npos;
  v6.sin6_family = AF_INET6;
  v4.sin_family = AF_INET;
  if (ipv6 ? inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) != 1 : inet_pton(AF_INET, address.c_str(), &v4.sin_addr) != 1)
    return;
  sockaddr* at = ipv6 ? reinterpret_cast<sockaddr*>(&v6) : reinterpret_cast<sockaddr*>(&v4);
  socklen_t length = ipv6 ? sizeof v6 : sizeof v4;
  fd_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // The port was left 0, so the system picks a free one and getsockname reads it back.
  if (bind(fd_, at, length) == 0 && listen(fd_, backlog) == 0 && getsockname(fd_, at, &length) == 0)
    port_ = ntohs(ipv6 ? v6.sin6_port : v4.sin_port);
  else
    Close();
}

Listener::~Listener() { Close(); }

void Listener::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int Listener::Accept(int timeoutMs) {
  pollfd want = {fd_, POLLIN, 0};
  // poll skips a negative descriptor and would sit out the whole timeout, hence the test of fd_
  // first.
  if (fd_ < 0 || poll(&want, 1, timeoutMs) <= 0) return -1;
  return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string Utf8FromCp437(const std::string& bytes) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  // A code page 437 character takes at most 3 bytes in UTF-8. For "A", 3 are set aside, toLeft
  // ends at 2, and the result is cut to 1.
  std::string in = bytes, out(bytes.size() * 3, '\0');
  char* from = in.data();
  char* to = out.data();
  size_t fromLeft = in.size(), toLeft = out.size();
  iconv(convert, &from, &fromLeft, &to, &toLeft);
  iconv_close(convert);
  out.resize(out.size() - toLeft);
  return out;
}

}  // namespace lines
