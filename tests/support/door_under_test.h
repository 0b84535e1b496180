// The door under test: a built program run as a board runs it, in a fresh node directory with a drop
// file, the caller on the far end of its line. A Launcher starts one program and watches it; the Door
// around it plays the caller and records every byte the caller receives, the local echo and the
// program's console messages. The same cases run against the Linux program and the DOS one.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/expected_screens.h"

namespace e2e {

struct Options {
  // DOOR.SYS bytes; by default a remote call on the first port at 9600 with ANSI.
  std::string doorSys = "COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n";
  bool withDropFile = true;
  // More files in the node directory: name -> bytes; a name may hold subfolders ("shared/PHONE.LST").
  std::map<std::string, std::string> files;
  // Folders relative to the node directory that make up PATH, in order; the launcher writes them in
  // its program's own syntax.
  std::vector<std::string> pathFolders;
  std::vector<std::string> environment;  // Linux only: extra "NAME=value"
  std::vector<std::string> arguments;    // the door's command line after its name
  bool callerOnSocket = true;            // false: no caller, no line is handed to the door
  int lineDescriptor = 3;                // Linux only: the descriptor the caller's socket is put on,
                                         // which PHONEDOOR_COM1=fd:N names
  int ownLine = -1;                      // Linux only: a descriptor of the test's own put on fd 3
                                         // instead of a socket pair (the test then plays the caller)
  std::string keyboard;                  // the local keyboard's bytes (the program's standard input)
  uid_t runAsUser = 0;                   // Linux only, nonzero: the door runs as that user
  std::vector<std::string> runUnder;     // Linux only: a program the door runs under, by its full path,
                                         // with its arguments (strace and its options); the door's
                                         // path and command line follow them
  // DOS only: the machine as a board's own serial driver may leave it before the door.
  bool irqUnmasked = false;   // IRQ 4 unmasked, on a routine of the board's that ends the interrupt
  bool fifosOn = false;       // the first port's FIFOs on
  bool littleMemory = false;  // memory for the door's image, not for its data and stack
  int fixedCycles = 0;        // DOSBox's CPU at this many cycles a millisecond; 0: as fast as it can
  // Runs on the node directory once its files are written, before the door starts: a test puts a
  // folder of its own there (a link to a small file system that fills up).
  std::function<void(const std::string& node)> prepare;
};

// How one program under test is started and watched. Door owns one for the length of a call.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the door in node, which already holds DOOR.SYS (unless options.withDropFile is false) and
  // options.files. options.pathFolders are written as PATH in the program's own syntax (Linux:
  // absolute host paths joined by ':'; DOS: C:\SHARED joined by ';'). The drop file names the first
  // port for a remote call. Returns the caller's end of the line, a connected socket, or -1 when
  // options.callerOnSocket is false; the door sends nothing before the caller's end is connected.
  virtual int Start(const std::string& node, const Options& options) = 0;
  // Waits for the door to end: its exit status, or -1 when it did not end within timeoutMs (then it
  // is killed).
  virtual int Wait(int timeoutMs) = 0;
  // After Wait: everything the door wrote as its local echo, and its own console messages (the
  // "< TIMEOUT >" line, the run-time report), each message followed by the platform's line end
  // ("\n" on Linux, "\r\n" on DOS).
  virtual std::string Local() = 0;
  virtual std::string Messages() = 0;
};

// The Linux program as the sysop runs one of its commands on a board's folder (words, then
// --directory folder), from a shell: its exit status and standard output.
struct SysopRun {
  int status;
  std::string out;
};
SysopRun RunSysop(const std::string& folder, const std::string& words);

// A DOOR32.SYS: the comm type, the handle, 38400 baud, 45 minutes left and the emulation.
std::string Door32Sys(const std::string& commType, const std::string& handle, const std::string& emulation = "1");
// A long DOOR.SYS of count lines: line 1 first, 38400 on line 2, 45 minutes on line 19, the graphics
// line 20, the lines of changed (numbered from 1) as given, and filler everywhere else.
std::string LongDoorSys(const std::string& first, int count, const std::string& graphics,
                        const std::map<int, std::string>& changed = {});
// A DORINFOn.DEF of thirteen lines, or fewer: the port on line 4, the speed on line 5, the caller JO
// CALLER on lines 7 and 8, the graphics on line 10, the minutes left on line 12, then the lines of
// changed (numbered from 1) as given.
std::string DorInfo(const std::string& port, const std::string& graphics, int count = 13,
                    const std::map<int, std::string>& changed = {});

enum class Program { Linux, Dos };

// build/phonedoor with the caller on a socket pair as PHONEDOOR_COM1=fd:3 (or the options'
// lineDescriptor); a signal that ends it
// gives the status 128 + the signal.
std::unique_ptr<Launcher> StartLinux();
// The same with some descriptors of the test's own: wire runs in the door's process after standard
// input, output and error are in place and before the line goes onto fd 3, so that it can put pipes
// or a terminal on standard input and output. What it puts there is not recorded as the local echo.
std::unique_ptr<Launcher> StartLinux(std::function<void()> wire);
// build/PHONEDOR.COM in DOSBox: node mounted as C: and made current, the caller on serial1 over TCP.
// Returns nullptr when PHONEDOR.COM or dosbox is not there (the DOS cases are then skipped with a
// message, never silently passed).
std::unique_ptr<Launcher> StartDos();

// Every wait of a Door on the DOS program is this many times longer: DOSBox boots first, and the
// emulated line sends at its own speed.
inline constexpr int DosPatience = 10;

class Door {
 public:
  // The Linux program.
  explicit Door(const Options& options = Options());
  // The program given; a DOS door needs StartDos() to have a launcher (see BothPrograms).
  explicit Door(Program program, const Options& options = Options());
  // The Linux program through a launcher of the test's own, such as StartLinux(wire).
  Door(std::unique_ptr<Launcher> launcher, const Options& options);
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  const std::string& Directory() const { return node_; }
  // The Linux program's process, to send it signals; -1 for the DOS program.
  pid_t Pid() const;
  void Type(const std::string& keys);
  // Reads what the caller receives until text has arrived; false when it did not within the time.
  bool WaitFor(const std::string& text, int timeoutMs = 5000);
  // The caller's end closes: the carrier is gone.
  void HangUp();
  // Waits for the door to end and collects everything: its exit status, or -1 when it had to be
  // killed after timeoutMs.
  int Finish(int timeoutMs = 10000);
  // Waits for the main menu, leaves the call there and waits for the door to end: its exit status
  // (see Finish), or -2 when the menu did not come.
  int LeaveAtMenu();
  std::string File(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // One console message as this program writes it in errors: escaped as every message is (a control
  // byte, DEL and 0x80 to 0x9F as \xNN, a backslash as \\), then its line end.
  std::string Message(const std::string& text) const;
  // The line after a run-time report on Linux, naming the file that failed (a path, or a name in the
  // node directory) and the system's reason; the DOS program writes none.
  std::string FailureNote(const std::string& name, const std::string& reason) const;

  std::string received;
  std::string local;
  std::string errors;  // the program's console messages

 private:
  Door(std::unique_ptr<Launcher> launcher, Program program, const Options& options);
  void Write(const std::string& name, const std::string& bytes) const;
  std::unique_ptr<Launcher> launcher_;
  Program program_;
  int patience_;
  std::string node_;
  int caller_ = -1;
  int status_ = -1;
  bool finished_ = false;
};

// The cases that hold for both programs are TEST_P in a suite derived from this, instantiated with
//   INSTANTIATE_TEST_SUITE_P(Programs, Suite, e2e::BothPrograms, e2e::ProgramName);
// and start their doors as Door(GetParam(), options). The DOS instance is skipped, saying why, when
// the DOS program cannot be run here.
class OnEitherProgram : public testing::TestWithParam<Program> {
 protected:
  void SetUp() override;
};
inline const auto BothPrograms = testing::Values(Program::Linux, Program::Dos);
std::string ProgramName(const testing::TestParamInfo<Program>& info);
void PrintTo(Program program, std::ostream* out);

using expect::MenuScreen;
using expect::StartScreen;

}  // namespace e2e
