// The check of a set-up; see check.h.
#include "sysop/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "door/caller_link.h"
#include "base/file_path.h"
#include "door/drop_file.h"
#include "phonedir/command_line.h"
#include "phonedir/main.h"
#include "platform/posix/line_connect.h"
#include "platform/posix/link_rule.h"
#include "platform/posix/shared_mount.h"
#include "sysop/directory.h"
#include "sysop/shown.h"
#include "sysop/words.h"

namespace sysop {
namespace {

// Tries out what a call would use and prints one line a finding. RunCheck takes its own switches
// from the words, then has a child process read the rest as the door does; the DoorReading that
// comes back through a pipe feeds the checks of the drop file, the directory and the line, while
// the log's check needs just its own word. One Findings goes through all the checks, and its count
// of problems decides the closing line and the exit status. What the child sets in the door's
// globals is lost with it, so CheckDirectory sets DirectoryPath again before it uses the door's
// directory code here.
class Findings {
 public:
  void Ok(const std::string& text) { Say("ok", text); }
  void Note(const std::string& text) { Say("note", text); }
  void Warn(const std::string& text) { Say("warning", text); }
  // What is wrong, and what to do about it.
  void Problem(const std::string& text, const std::string& todo) {
    // Problems alone are counted: a run with nothing but notes and warnings still ends with status
    // 0.
    problems_++;
    Say("problem", text + "; " + todo);
  }
  int Problems() const { return problems_; }

 private:
  static void Say(const char* kind, const std::string& text) {
    std::printf("%s: %s\n", kind, text.c_str());
    // Flushed line by line, so that findings keep their place among the lines the door's code
    // writes to standard error, which the messages call "the line above".
    std::fflush(stdout);
  }
  int problems_ = 0;
};

// What the door reads at the start of a call, read by the door's own code in a process of its own:
// a mistake there ends that process as it would end a call, with its own line on standard error.
struct DoorReading {
  // The flags tell how far the child came: commandLine is set once the words are read, dropFile
  // once the drop file is. The false defaults are what the parent keeps when the child ends
  // sooner.
  bool commandLine = false, dropFile = false, directoryNamed = false;
  // The struct crosses the pipe as raw bytes, so the texts sit in arrays inside it; a std::string
  // or a pointer would mean nothing in the parent. A field added here must keep its data inside
  // the struct too.
  char directory[FilePath::Capacity + 1] = {};
  char dropFileName[FilePath::Capacity + 1] = {};
  CallSettings settings;
  CallerIdentity caller;
};

// The result is dropped on purpose: a record that does not arrive whole shows in the parent as a
// flag still false.
void Send(int fd, const DoorReading& reading) {
  (void)!write(fd, &reading, sizeof reading);
}

DoorReading ReadAsACall(Words& words) {
  // Text still in the buffer at the fork would be in both processes, and could come out twice.
  std::fflush(stdout);
  int pipeEnds[2];
  DoorReading reading;
  // Without a pipe the reading keeps its defaults, and CheckDropFile then reports the command line
  // as not read.
  if (pipe(pipeEnds) != 0) return reading;
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // Words the door refuses end the child in this call, before anything is sent; the parent then
    // finds the pipe at its end and commandLine still false.
    words.ReadAsDoor();
    DoorReading found;
    found.commandLine = true;
    found.directoryNamed = !DirectoryArgument.Empty();
    std::snprintf(found.directory, sizeof found.directory, "%s", DirectoryPath.text);
    std::snprintf(found.dropFileName, sizeof found.dropFileName, "%s", DropFileInUse());
    // Sent before the drop file is read, so that the parent knows the directory and the drop
    // file's name even when ReadDropFile ends the child.
    Send(pipeEnds[1], found);
    ReadDropFile();
    found.dropFile = true;
    found.settings = Settings;
    found.caller = Caller;
    Send(pipeEnds[1], found);
    // _exit leaves out the exit handlers and stdio buffers that the child inherited from the
    // parent.
    _exit(0);
  }
  // The parent's copy of the write end has to go before the loop: while it is open, read would
  // wait for more after the child has ended instead of returning 0.
  close(pipeEnds[1]);
  // Each whole record replaces the one before, so the last to arrive stands. A child that ends in
  // ReadDropFile leaves the first: commandLine true, dropFile false, the names filled in.
  DoorReading part;
  while (child > 0 && read(pipeEnds[0], &part, sizeof part) == sizeof part) reading = part;
  close(pipeEnds[0]);
  int status = 0;
  // Reaps the child once the pipe is drained. Its status is not looked at, since the flags already
  // say where it stopped.
  if (child > 0) waitpid(child, &status, 0);
  return reading;
}

template <uint16_t N>
std::string Text(const BoundedText<N>& text) {
  // The length comes from the text itself, not from a closing zero byte, and the characters are
  // escaped by Shown before they reach the terminal.
  return Shown(std::string_view(reinterpret_cast<const char*>(text.chars), text.Length()));
}

// The form the drop file's name says, and for a DOOR.SYS the one its length says: boards today write
// the long form, of some fifty lines.
std::string DropFileForm(const char* path) {
  const char* name = path + platform::FolderLength(path);
  if (NameIs(name, "DOOR32.SYS")) return "DOOR32.SYS";
  if (NameIs(name, "DORINFO#.DEF")) return "DORINFOn.DEF";
  // Any other name is taken as a DOOR.SYS. A last line without a line end counts, and a closing
  // line end adds none: "a\nb" and "a\nb\n" both give 2.
  std::ifstream file(path, std::ios::binary);
  size_t lines = 0;
  for (std::string line; std::getline(file, line, '\n');) lines++;
  return "DOOR.SYS, " + std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

// Gives one finding and stops at the first thing that failed, testing the flags in the order the
// child sets them; the settings and the caller are filled in only when both are true.
void CheckDropFile(const DoorReading& reading, Findings& findings) {
  std::string name = Shown(reading.dropFileName);
  if (!reading.commandLine)
    return findings.Problem("the command line does not read (the line above says why)", "mend the door entry's words");
  if (!reading.dropFile)
    return findings.Problem("the drop file " + name + " does not read (the line above says why)",
                            "give the path the board writes it to, as the door entry does");
  name += " (" + DropFileForm(reading.dropFileName) + ")";
  const CallSettings& call = reading.settings;
  // Parts that are missing are left out, node 0 among them. With all three the text runs ", caller
  // NAME (REAL NAME), node 3".
  std::string who = reading.caller.name.Empty() ? "" : ", caller " + Text(reading.caller.name);
  if (!reading.caller.realName.Empty()) who += " (" + Text(reading.caller.realName) + ")";
  if (reading.caller.node != 0) who += ", node " + std::to_string(reading.caller.node);
  if (call.LocalFlag)
    return findings.Ok("drop file " + name + ": a local call (it names no port, or the line above says why)" + who);
  // A port number other than 2 is shown as COM1, the same choice CheckLine makes when it looks up
  // the line.
  findings.Ok("drop file " + name + ": a remote call on COM" + std::to_string(call.PortNumber == 2 ? 2 : 1) + " at " +
              std::to_string(call.BaudRate) + " baud, " + (call.AnsiFlag ? "ANSI colour" : "no ANSI") + who);
}

// Makes and removes a file of a name of its own in folder, written to the disk: a full disk or a
// read-only mount that access() would let pass shows here.
int ProbeFolder(const std::string& folder) {
  // The process id keeps two checks running at once on a machine apart: an empty folder and
  // process 4321 give "./.phonedoor-check.4321". With O_EXCL a file already there under that name
  // fails the open, rather than being written to and deleted below.
  std::string probe = (folder.empty() ? "." : folder) + "/.phonedoor-check." + std::to_string(getpid());
  int fd = posix::OpenOwned(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600, posix::DirectoryFix);
  if (fd < 0) return errno;
  // The errno of the write or the sync is kept before close and the delete can change it. A failed
  // delete is reported only when nothing failed earlier.
  int error = write(fd, "x", 1) == 1 && fsync(fd) == 0 ? 0 : errno;
  close(fd);
  if (posix::DeleteOwned(probe.c_str()) != 0 && error == 0) error = errno;
  return error;
}

// "a/PHONE.LST" gives "a", "/PHONE.LST" gives "/", and a bare "PHONE.LST" gives "", which the
// callers take as the current directory.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
}

// The file itself where the path is a link.
std::string Resolved(const std::string& path) {
  // realpath allocates the result, which is freed here after the copy. It fails for a path that
  // does not exist, and the path then comes back as it was given.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string file = real;
  std::free(real);
  return file;
}

void CheckFolder(const std::string& folder, const std::string& what, Findings& findings) {
  std::string shown = Shown(folder.empty() ? "the current directory" : folder);
  // ProbeFolder returns 0 for success, so the branch is entered only with an errno value to
  // explain.
  if (int error = ProbeFolder(folder))
    return findings.Problem("files cannot be made in " + shown + " (" + std::strerror(error) + "), where the door makes " +
                                what,
                            "let " + UserName() + " write that folder, and see that its disk has room and is mounted read-write");
  findings.Ok("files can be made in " + shown);
}

// The type /proc/self/mountinfo gives the mount that holds path (fuse.glusterfs, nfs4): the one of
// the longest mount point that path lies under.
std::string MountType(const std::string& path) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string best, type;
  for (std::string entry; std::getline(mounts, entry);) {
    std::istringstream fields(entry);
    std::string id, parent, device, root, point, word;
    // After the mount point comes a varying number of fields, closed by a lone "-"; the type is
    // the word after it. In "36 35 0:40 / /mnt rw shared:1 - nfs4 host:/x rw" the point is "/mnt"
    // and the type "nfs4".
    fields >> id >> parent >> device >> root >> point;
    while (fields >> word && word != "-") {
    }
    fields >> word;
    // A matching start is not enough: "/mnt2/a" begins with "/mnt" but does not lie under it, so
    // the next character must be a slash or the path must end there. "/" is let through by itself,
    // as the character after it is the first of a name.
    bool under = path.compare(0, point.size(), point) == 0 &&
                 (point == "/" || path.size() == point.size() || path[point.size()] == '/');
    // With two mounts on the same point the later entry of the list wins, hence >= and not >.
    if (under && point.size() >= best.size()) {
      best = point;
      type = word;
    }
  }
  return type;
}

// A folder that other machines share: what the door cannot see of its settings from here.
void CheckSharedMount(const std::string& folder, Findings& findings) {
  // Links are followed first, since a linked folder may lie on another mount than the link does.
  std::string resolved = Resolved(folder.empty() ? "." : folder);
  const char* kind = posix::SharedMountKindOf(resolved.c_str());
  if (kind == nullptr) return;
  std::string type = MountType(resolved), on = std::string(kind) + " mount (" + Shown(type) + ")";
  findings.Note("the directory's folder is on a " + on + ": nodes on several machines may share it, Linux nodes only "
                "(DOS nodes take no lock there); the door asks the server for the size and data under the lock");
  if (type == "fuse.glusterfs")
    findings.Warn("the volume's own caches cannot be seen from here: see that performance.quick-read, "
                  "performance.stat-prefetch and performance.open-behind are off, client.strict-locks is on, and "
                  "cluster.quorum-type is fixed with cluster.quorum-count 3 "
                  "(gluster volume get VOLUME all)");
  else
    findings.Warn("its server's and client's caches cannot be seen from here, and this kind of mount was not tried: "
                  "see the README's section on nodes on several machines before nodes share it");
}

void CheckDirectory(const DoorReading& reading, Findings& findings) {
  if (!reading.commandLine) return;
  std::string path = reading.directory, shown = Shown(path);
  // The child set this global in its own memory alone; the parent needs it too before ForEachEntry
  // runs in this process.
  DirectoryPath = FilePath(reading.directory);
  CheckSharedMount(FolderOf(path), findings);
  if (access(path.c_str(), F_OK) != 0) {
    findings.Note("no PHONE.LST at " + shown + ": a call's first add makes it there");
    if (!reading.directoryNamed)
      findings.Warn("no --directory: each node that finds no PHONE.LST makes its own; nodes share one only "
                    "through the same --directory");
    // The "/x" is a placeholder name that FolderOf takes off again: "list/PHONE.LST" gives "list",
    // resolved to "/srv/list", then "/srv/list/x", then "/srv/list". The folder probed is thus the
    // one a link leads to.
    return CheckFolder(FolderOf(Resolved(FolderOf(path).empty() ? "." : FolderOf(path)) + "/x"), "PHONE.LST and PHONE.LCK",
                       findings);
  }
  int fd = posix::OpenOwned(path.c_str(), O_RDONLY | O_CLOEXEC, 0, posix::DirectoryFix);
  if (fd < 0)
    return findings.Problem(shown + " cannot be read by " + UserName() + " (" + std::strerror(errno) + ")",
                            "give the nodes' user read and write access to it (chown or chmod)");
  close(fd);
  size_t entries = 0;
  // Counted by the door's own reader, after the open above has shown that the file can be read.
  ForEachEntry([&](const DirectoryEntry&) { entries++; });
  findings.Ok("the PHONE.LST a call would use: " + shown + ", " + std::to_string(entries) + (entries == 1 ? " entry" : " entries"));
  if (!reading.directoryNamed)
    findings.Warn("found without --directory: nodes share one PHONE.LST only through the same --directory");
  // A second open for writing, apart from the one for reading, so that a file that can be read but
  // not written still gets its entries counted and a finding of its own.
  fd = posix::OpenOwned(path.c_str(), O_RDWR | O_CLOEXEC, 0, posix::DirectoryFix);
  if (fd < 0)
    findings.Problem(shown + " cannot be written by " + UserName() + " (" + std::strerror(errno) + "): every add would fail",
                     "give the nodes' user write access to it (chown or chmod)");
  else close(fd);
  // The lock file is looked for beside the file a link leads to, not beside the link: with
  // /a/PHONE.LST linked to /b/PHONE.LST it is /b/PHONE.LCK.
  std::string folder = FolderOf(Resolved(path)), lock = (folder.empty() ? "" : folder + "/") + "PHONE.LCK";
  fd = posix::OpenOwned(lock.c_str(), O_RDWR | O_CLOEXEC, 0, posix::DirectoryFix);
  // A missing lock file is no problem by itself; CheckFolder below tells whether it can be made.
  if (fd >= 0) close(fd);
  else if (errno != ENOENT)
    findings.Problem(Shown(lock) + " cannot be opened for reading and writing by " + UserName() + " (" + std::strerror(errno) +
                         "): every add and delete would fail",
                     "give the nodes' user write access to it");
  CheckFolder(folder, "PHONE.LCK and the work file of a delete", findings);
}

void CheckLog(const std::optional<std::string>& log, Findings& findings) {
  if (!log) return;
  std::string shown = Shown(*log);
  // Opened without O_CREAT, so the check leaves no new log behind. When the log is missing, its
  // folder is probed instead.
  int fd = posix::OpenOwned(log->c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0, posix::LogFix);
  if (fd >= 0) {
    close(fd);
    return findings.Ok("the log " + shown + " can be written");
  }
  if (errno != ENOENT)
    return findings.Problem("the log " + shown + " cannot be written (" + std::strerror(errno) + ")",
                            "give the nodes' user write access to it, or name another with --log");
  CheckFolder(FolderOf(*log), "the log", findings);
}

// The value of the port a call would use, as the door takes it: --line, else PHONEDOOR_COMn.
std::string LineValue(const std::optional<std::string>& line, int port, std::string* source) {
  if (line) {
    *source = "--line " + Shown(*line);
    return *line;
  }
  std::string name = port == 2 ? "PHONEDOOR_COM2" : "PHONEDOOR_COM1";
  const char* value = std::getenv(name.c_str());
  *source = value ? name + "=" + Shown(value) : name + " (not set)";
  // With nothing set, COM2 counts as absent and COM1 as idle, and CheckLine reports either as a
  // problem. A variable set to nothing returns "", which CheckLine treats as absent.
  return value ? value : port == 2 ? "absent" : "idle";
}

// Searching backwards from position 0 can match only at the start, so a miss does not scan the
// rest of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void TryConnect(const std::string& value, Findings& findings) {
  std::fflush(stdout);
  // The connection is made in a child, whose end closes whatever ConnectLine opened; the parent
  // learns just yes or no from the exit status.
  pid_t child = fork();
  if (child == 0) {
    char line[32];
    _exit(posix::ConnectLine(value.c_str(), line, sizeof line) ? 0 : 1);
  }
  int status = 1;
  if (child > 0) waitpid(child, &status, 0);
  // A fork that failed, a child ended by a signal and an exit status other than 0 all count as no
  // connection.
  if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return findings.Ok(Shown(value) + ": connected, and closed again");
  findings.Problem(Shown(value) + ": no connection (the line above says why)", "start the board's door server, or mend the value");
}

void CheckSerialDevice(const std::string& value, const std::string& source, bool tryLine, Findings& findings) {
  struct stat status;
  // stat follows links, so a link such as /dev/modem is judged by the device it leads to.
  if (stat(value.c_str(), &status) != 0)
    return findings.Problem(source + ": " + std::strerror(errno), "name the serial device the modem is on");
  if (!S_ISCHR(status.st_mode)) return findings.Problem(source + ": not a serial device", "name the serial device the modem is on");
  if (access(value.c_str(), R_OK | W_OK) != 0)
    return findings.Problem(source + ": " + UserName() + " may not read and write it",
                            "add the nodes' user to the device's group (often dialout)");
  if (!tryLine) return findings.Ok(source + ": a serial device the door may use (not opened: --try-line opens it)");
  // O_NONBLOCK keeps the open from waiting for the modem's carrier, and O_NOCTTY keeps the device
  // from becoming this process's controlling terminal.
  int fd = open(value.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return findings.Problem(source + ": does not open (" + std::strerror(errno) + ")", "see that nothing else holds it");
  close(fd);
  findings.Ok(source + ": opened, and closed again");
}

void CheckLine(const DoorReading& reading, const std::optional<std::string>& line, bool tryLine, Findings& findings) {
  // A --line given by hand is checked even when the call is local.
  if (reading.dropFile && reading.settings.LocalFlag && !line) return findings.Ok("a local call opens no line");
  // When the drop file did not read, its port is unknown and COM1 is assumed, so the line still
  // gets a finding.
  int port = reading.dropFile && reading.settings.PortNumber == 2 ? 2 : 1;
  std::string source;
  std::string value = LineValue(line, port, &source);
  bool wellFormed = false;
  const std::string todo = "give the caller's line: a serial device such as /dev/ttyS0, fd:N, telnet:N, stdio or connect:HOST:PORT";
  if (value.empty() || value == "absent") return findings.Problem(source + ": the port is absent", todo);
  if (value == "idle") return findings.Problem(source + ": an idle modem with no caller", todo);
  if (value == "stdio") return findings.Ok(source + ": the door's standard input and output");
  if (StartsWith(value, "/")) return CheckSerialDevice(value, source, tryLine, findings);
  // A malformed connect value is caught here as well, so that it gets the message about HOST:PORT
  // and not the general one at the end.
  if (posix::IsConnectValue(value.c_str(), &wellFormed)) {
    if (!wellFormed) return findings.Problem(source + ": not HOST:PORT with a numeric host and a port of 1 to 65535", todo);
    if (tryLine) return TryConnect(value, findings);
    return findings.Ok(source + ": well formed (not connected: --try-line connects, for a node that is idle)");
  }
  for (const char* prefix : {"fd:", "telnet:"})
    if (StartsWith(value, prefix)) {
      // "fd:12" leaves "12"; "fd:", "fd:-1" and "fd:3x" are refused, since what follows the colon
      // must be digits and at least one.
      std::string number = value.substr(std::strlen(prefix));
      if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return findings.Problem(source + ": no descriptor number", todo);
      return findings.Ok(source + ": a descriptor the board hands the door at a call (not looked at here)");
    }
  findings.Problem(source + ": not a line this door knows", todo);
}

}  // namespace

int RunCheck(Words& words) {
  // These switches are taken before ReadAsACall passes the words on to the door's reading. The
  // flag's result is not needed, as this command was chosen by that very switch.
  words.TakeFlag("--check");
  bool tryLine = words.TakeFlag("--try-line");
  std::optional<std::string> line = words.TakeValue("--line"), log = words.TakeValue("--log");
  Findings findings;
  std::string user = UserName();
  if (geteuid() == 0)
    findings.Warn("checked as root, who may read and write every file: run the check as the nodes' user "
                  "(sudo -u USER phonedoor --check ...) to see what they may do");
  else findings.Ok("checked as " + Shown(user) + " (uid " + std::to_string(geteuid()) + ")");
  DoorReading reading = ReadAsACall(words);
  CheckDropFile(reading, findings);
  CheckDirectory(reading, findings);
  CheckLog(log, findings);
  CheckLine(reading, line, tryLine, findings);
  if (findings.Problems() == 0) std::printf("A call would work.\n");
  else std::printf("%d problem%s: a call would not work.\n", findings.Problems(), findings.Problems() == 1 ? "" : "s");
  return findings.Problems() == 0 ? 0 : 1;
}

}  // namespace sysop
