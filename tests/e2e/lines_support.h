// What the end-to-end tests of the Linux lines need beyond the harness: the door started with
// standard input and output of the test's choosing (pipes, a pseudo-terminal), reads with a time
// limit, a pair of pseudo-terminals joined by socat, and code page 437 as a UTF-8 terminal shows it.
#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lines {

// The door in a fresh node directory holding doorSys as DOOR.SYS and the files (name -> bytes).
// wire runs in the child just before
// the door starts, to put its descriptors in place; environment is applied after PHONEDOOR_COM1,
// PHONEDOOR_COM2 and the locale variables have been cleared and PATH emptied.
class DoorProcess {
 public:
  DoorProcess(const std::string& doorSys, const std::vector<std::string>& environment, const std::function<void()>& wire,
              const std::map<std::string, std::string>& files = {});
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;
  // Waits for the door to end: its exit status, 128+signal, or -1 on timeout.
  int Finish(int timeoutMs = 10000);

 private:
  std::string node_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// Reads fd into into until text is there; false when it did not come in time or fd ended first.
bool ReadUntil(int fd, std::string& into, const std::string& text, int timeoutMs = 5000);
// Reads fd into into until it ends (EOF, EIO), or nothing more comes for quietMs.
void ReadRest(int fd, std::string& into, int quietMs = 500);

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

// The bytes as a UTF-8 terminal shows code page 437 text (through the C library's converter).
std::string Utf8FromCp437(const std::string& bytes);

}  // namespace lines
