// The end-to-end harness: runs the built door as a board would, in a fresh node directory with a
// drop file, the caller on one end of a socket pair (PHONEDOOR_COM1=fd:3), and records every byte
// the caller receives, the door's standard output and its standard error.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Options {
  // DOOR.SYS bytes; by default a remote call on the first port at 9600 with ANSI.
  std::string doorSys = "COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n";
  bool withDropFile = true;
  std::map<std::string, std::string> files;  // more files in the node directory: name -> bytes
  std::vector<std::string> environment;      // extra "NAME=value"
  std::vector<std::string> arguments;        // the door's command line after its name
  bool callerOnSocket = true;                // false: no socket, PHONEDOOR_COM1 left unset
  std::string keyboard;                      // bytes on the door's standard input
  uid_t runAsUser = 0;                       // nonzero: the door runs as that user
};

class Door {
 public:
  explicit Door(const Options& options = Options());
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  const std::string& Directory() const { return node_; }
  pid_t Pid() const { return pid_; }
  void Type(const std::string& keys);
  // Reads what the caller receives until text has arrived; false when it did not within the time.
  bool WaitFor(const std::string& text, int timeoutMs = 5000);
  // The caller's end closes: the carrier is gone.
  void HangUp();
  // Waits for the door to end and collects everything; its exit status, 128+signal, or -1 on timeout.
  int Finish(int timeoutMs = 10000);
  std::string File(const std::string& name) const;
  bool Exists(const std::string& name) const;

  std::string received;
  std::string local;
  std::string errors;

 private:
  void Drain(int timeoutMs);
  std::string top_, node_;
  int caller_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
};

// What the door sends for one pass of the menu: the cleared screen, the banner, the menu and the
// choice prompt, exactly.
std::string MenuScreen(bool ansi);
// What it sends from the start of a call up to the first choice prompt.
std::string StartScreen(bool ansi);

}  // namespace e2e
