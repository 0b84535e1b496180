// What a test needs to watch a door's lines: reads with a time limit, a pair of pseudo-terminals
// joined by socat, a board's listening port, code page 437 as a UTF-8 terminal shows it, and the clock and scratch folders
// the waits and the node directories are made of, and the files the doors leave.
#pragma once
#include <sys/types.h>

#include <string>

namespace lines {

// Milliseconds on the steady clock.
long long NowMs();
// A fresh folder /tmp/<prefix>-XXXXXX of the test's own.
std::string TempDirectory(const std::string& prefix);
// The whole of a file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// One read of whatever fd has within ms, appended to into; false once fd has ended (EOF, EIO).
bool ReadSome(int fd, std::string& into, int ms);
// Reads fd into into until text is there; false when it did not come in time or fd ended first.
bool ReadUntil(int fd, std::string& into, const std::string& text, int timeoutMs = 5000);
// Reads fd into into until it ends (EOF, EIO), or nothing more comes for quietMs.
void ReadRest(int fd, std::string& into, int quietMs = 500);

// Writes chunks of dots to fd until it takes no more, even after a pause in which the kernel may move
// bytes along (a socket, a pipe, a terminal with nobody reading the far end): how many it wrote.
// fd's flags are as they were afterwards.
size_t Fill(int fd, size_t chunk);

// Two pseudo-terminals joined by socat, as a null-modem cable between two serial ports: the door's
// end and the caller's end are names in a temporary directory.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  bool Ready() const { return ready_; }
  std::string DoorEnd() const { return top_ + "/door"; }
  std::string CallerEnd() const { return top_ + "/caller"; }
  // Ends socat, which closes both pseudo-terminals: the far side has hung up. (Closing the caller's
  // end alone is not enough: socat does not notice it.)
  void Cut();

 private:
  std::string top_;
  pid_t socat_ = -1;
  bool ready_ = false;
};

// A board's TCP port on a loopback address, for a door that connects to the board: connect:HOST:PORT.
class Listener {
 public:
  // address is numeric ("127.0.0.1", "::1"); backlog 0 lets one connection wait and no more.
  explicit Listener(const std::string& address = "127.0.0.1", int backlog = 4);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  bool Ready() const { return fd_ >= 0; }
  int Port() const { return port_; }
  // The next connection, or -1 when none came within timeoutMs.
  int Accept(int timeoutMs = 5000);
  // Stops listening: a connection to the port is then refused.
  void Close();

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The bytes as a UTF-8 terminal shows code page 437 text (through the C library's converter).
std::string Utf8FromCp437(const std::string& bytes);

}  // namespace lines
