// The platform: everything outside the program, seen by the freestanding core.
// One implementation per target (platform/posix for Linux, platform/dos for DOS); the unit tests bring
// their own console, clock and line. Every failure is a DOS error number; 0 means success.
#pragma once
#include <cstdint>

#include "platform_traits.h"

namespace platform {

// After a failed call, whatever it hands back through a pointer (a handle, a count, a size, a flag) is
// as it was before the call; only the bytes of a buffer it was given to fill may have changed. The
// error number of a File call is never dropped unread.

// DOS error numbers as the run-time report and the exit status give them.
enum : uint16_t {
  ErrNone = 0,
  ErrInvalidFunction = 1,
  ErrFileNotFound = 2,
  ErrPathNotFound = 3,
  ErrTooManyOpenFiles = 4,
  ErrAccessDenied = 5,
  ErrInvalidHandle = 6,
  ErrNotSameDevice = 17,
  ErrNotReady = 21,  // Linux: a network file system that does not answer
  ErrLockViolation = 33,
  ErrFileExists = 80,
  ErrDiskRead = 100,
  ErrDiskWrite = 101,
};

// ---- Local console ----
// The local echo of a byte sent to the caller (standard output, DOS function 2), or of a run of them.
void ConsoleEcho(uint8_t c);
void ConsoleEcho(const uint8_t* bytes, uint16_t count);
// The console's own text output (standard error on Linux) followed by the platform's line end:
// the timeout line, the run-time report. Written escaped (base/sysop_text.h), as it may hold a path,
// a drop file's field or a word of the command line.
void ConsoleMessage(const char* text);
// After a failure the door reports (a run-time error, a directory file that is there but cannot be
// read): one line on the console's own output naming the file of the latest file call that failed
// with code, and the system's reason. Linux; DOS, whose report gives the error number alone, writes
// nothing.
void ConsoleFailureNote(uint16_t code);
// A line of the program's own on standard output, followed by the platform's line end: the answers
// to --help and --version.
void ConsoleAnswer(const char* text);
// Clears the local screen where there is one.
void ConsoleClear();

enum class KeyboardLine : uint8_t { Typed, Ended, Failed };
// Reads one typed line from the local keyboard. Keeps at most cap bytes of it in out (*length of
// them) and discards the rest of the line, its line end included. Ended: no more input will come.
KeyboardLine ConsoleReadLine(uint8_t* out, uint16_t cap, uint16_t* length);

// Waits ms milliseconds: the DOS program's own retries (Linux waits on its descriptors instead).
void Delay(uint16_t ms);

// One empty look of a prompt at the receive ring, after emptyPolls others in the same wait (0: the
// wait begins). Waits until the next look is due and says whether the wait goes on: false once it has
// lasted the inactivity limit, 30 seconds, with nothing. DOS: a delay of 50 ms, and the 600th look
// ends the wait. Linux: a sleep that a byte, a hang-up or a stop signal ends, the limit on the
// monotonic clock from the wait's beginning; a carrier that only a look shows (a serial device's
// DCD), or a stalled line (the caller link's LineStalled), is looked at once a second.
bool IdleWait(uint16_t emptyPolls, bool stalled);

// ---- Time ----
// The machine's clock: ticks of the PC's timer (65536 of its 1193182 clocks, 18.2 a second), counting
// up and never back, read as their low 16 bits. A span of n ticks is sure to have passed only once the
// count has moved n + 1 (the first tick may have been all but over when it was read).
inline constexpr uint32_t TickMicroseconds = 54925;
uint16_t Ticks();

// The machine's local date and time of day, as its clock and time zone give them: what the sysop's
// records say when a change was made.
// Each part is two decimal digits' worth, the year as its century and its year in the century.
struct LocalTime {
  enum : uint8_t { Century, Year, Month, Day, Hour, Minute, Second, Parts };
  uint8_t part[Parts];
};
LocalTime Now();

// ---- The change log ----
// Where KeepsChangeLog (platform_traits.h): with --log, one line of the call's record for the sysop,
// in the log's form (the date, the time, the process number, the text, escaped); nothing when --log
// named no file.
void RecordChange(const char* text);
// How the call ends, for the record's last line, which the way out writes with the exit status; a
// status other than 0 is a run-time error's, whatever was said. Said first when the call starts.
void SayHowTheCallEnds(const char* how);

// ---- Environment ----
// Copies the variable's value from byte offset on into out (at most cap bytes, no NUL added) and
// returns the value's full length, which may exceed offset + cap; a missing variable gives 0. A long
// value is read a window at a time, so that no buffer needs its size.
uint32_t GetEnvironment(const char* name, uint32_t offset, char* out, uint16_t cap);

// On a system that reads a configuration file (ReadsConfiguration): the value it gives the switch
// name ("directory" for --directory), or nullptr when it gives none; *where then names it for a
// message ("directory in /etc/phonedoor.conf"). A file that cannot be read ends the program with
// status 1 and one line.
const char* ConfiguredValue(const char* name, const char** where);

// ---- The command line ----
// The arguments the board started the program with, its own name not counted. Linux: argv. DOS: the
// words of the command tail in the PSP (offset 80h: a length byte, then the text up to a CR),
// separated by blanks and tabs, with no quoting.
uint16_t ArgumentCount();
// Copies argument n (0 for the first) into out as GetEnvironment does: at most cap bytes, no NUL
// added, and returns its full length; an n at or beyond the count gives 0.
uint16_t GetArgument(uint16_t n, char* out, uint16_t cap);

// ---- What the command line hands to the platform ----
// --line VALUE: the caller's line, one of the values that PHONEDOOR_COM1 takes on Linux, whatever port
// the drop file names (a local call stays local); a DOOR32.SYS handle is then not looked at.
// ErrPathNotFound when value is longer than any line's.
uint16_t NameLine(const char* value);
// --log FILE: from now on the console's own messages (ConsoleMessage) go to the end of FILE, one line
// each with the time, and nowhere else. The file's error when it cannot be opened for appending.
uint16_t NameLog(const char* path);
// Both give ErrInvalidFunction on a system that takes neither (DOS).

// ---- Paths ----
// How this system writes paths; the core holds no separator of its own.
// The next entry of the PATH variable from byte *next on (0 for the first), with *next moved past
// it; false at the end of the list. An entry that names no folder to try is passed over. The whole
// value is walked, however long. An entry shorter than cap is put into out with a NUL and *length
// is its length; a longer one, never copied, gives *length cap.
bool NextPathEntry(uint32_t* next, char* out, uint16_t cap, uint16_t* length);
// The path of name in the folder of length bytes (a PATH entry, or a folder part): written to out
// with a NUL when it fits in cap bytes. Returns the path's length, which may not fit.
uint16_t JoinPath(const char* folder, uint16_t length, const char* name, char* out, uint16_t cap);
// The length of the folder part of path, up to the name; 0 for a bare name.
uint16_t FolderLength(const char* path);
// How a word of the command line is written: as a switch ("-x"; on DOS "/x" too), or plainly as a
// path (it holds a folder separator; on DOS a drive's ':' too).
bool IsSwitchWord(const char* word);
bool IsPathWord(const char* word);

// ---- Files ----
using FileHandle = int16_t;

enum : uint8_t { AttrReadOnly = 0x01, AttrVolume = 0x08, AttrDirectory = 0x10 };

// The file calls act on a file as its file system holds it now. On a network mount (Linux) that is
// the server's copy, not a cache's: an opening and a size ask the server, and so does every read
// after an opening or after FileIsNamed found the file named. A handle whose file another machine
// replaced gives ErrInvalidHandle; a file system that does not answer, ErrNotReady.
[[nodiscard]] uint16_t FileOpenRead(const char* path, FileHandle* handle);
[[nodiscard]] uint16_t FileOpenReadWrite(const char* path, FileHandle* handle);
// A new, empty file; an existing one of the same name is emptied.
[[nodiscard]] uint16_t FileCreate(const char* path, FileHandle* handle);
// A new, empty file that nothing else had under its name: whatever exists there (a link included,
// which is never followed) fails with ErrFileExists. DOS: function 5Bh.
[[nodiscard]] uint16_t FileCreateNew(const char* path, FileHandle* handle);
// Gives a file this program has just made the permissions of the file like, so that every user who
// may change that one may change this one too. Linux: the read and write bits of like, where it
// exists (else the creation's 0666 less the umask stay), and its owner and group where this program
// may give them (root may; any user a group it is in). DOS, which has no owners, changes nothing.
[[nodiscard]] uint16_t FileShareLike(FileHandle handle, const char* like);
// Counts run up to FileBlockSize (platform_traits.h, which the platform's build finds).
[[nodiscard]] uint16_t FileRead(FileHandle handle, uint8_t* buffer, ByteCount count, ByteCount* got);
[[nodiscard]] uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, ByteCount count);
// Sizes and positions are FileOffset (platform_traits.h), as wide as the system's files.
[[nodiscard]] uint16_t FileSize(FileHandle handle, FileOffset* size);
[[nodiscard]] uint16_t FileSeek(FileHandle handle, FileOffset position);
// Cuts the file at the current position.
[[nodiscard]] uint16_t FileTruncate(FileHandle handle);
// Puts what was written on the disk itself, so that a rename after it never shows a partial file.
[[nodiscard]] uint16_t FileSync(FileHandle handle);
[[nodiscard]] uint16_t FileClose(FileHandle handle);
[[nodiscard]] uint16_t FileDelete(const char* path);
// Moves from over to; an existing to is replaced in one step where the system can.
[[nodiscard]] uint16_t FileRename(const char* from, const char* to);
[[nodiscard]] uint16_t FileAttributes(const char* path, uint8_t* attributes);
// The name that the file calls read for path, as messages name it: path itself, or on a system that
// takes a lower-case name in place of a missing one (Linux: door.sys for DOOR.SYS) that name. Cut to
// cap - 1 bytes and ended by a NUL in out. Only a platform that TellsDropFileForm is asked.
void FoundName(const char* path, char* out, uint16_t cap);
// A DOS replace cut short (platform/dos/replace.h) can leave a file under its backup name alone: the
// name with the extension "$$$". When path is missing and its backup is there, the backup takes the
// name again and the console says so in one line (platform/backup_name.h), as a DOS replace that
// finds one does; otherwise nothing changes.
[[nodiscard]] uint16_t FileRestore(const char* path);
// The path of the file itself that path names: a symbolic link is followed to the file it points to
// (cap bytes at most, NUL included; ErrPathNotFound when that does not fit). Any other path comes back
// as it is, and so does every path on DOS, which has no links.
[[nodiscard]] uint16_t FileResolveLink(const char* path, char* out, uint16_t cap);

// Several programs may share a file: the lock keeps all but one of them from changing it at a time.
// FileLock locks the whole file of handle, every byte present and to come, against the locks of every
// other handle, in this program or another, on this machine or over a network file system; only a
// handle open for reading alone may share its lock with others open for reading alone. When
// another handle holds the file, it waits up to FileLockWaitSeconds for it, then fails with
// ErrLockViolation. The lock lasts until FileUnlock, or the end of the program.
// Linux: an fcntl open-file-description lock, polled until the wait is over; closing the handle frees it.
// DOS: function 5Ch over offset 0 and length FFFFFFFFh, tried again until the wait is over; where the
// system has no locking (error 1, no SHARE loaded) the call succeeds and the file stays unlocked. A
// close is not promised to free a lock under SHARE, so a failing unlock is tried once more.
inline constexpr uint16_t FileLockWaitSeconds = 5;
[[nodiscard]] uint16_t FileLock(FileHandle handle);
[[nodiscard]] uint16_t FileUnlock(FileHandle handle);
// Whether path still names the file open on handle, or another file took its name (a rename by
// another program replaced it; a missing file is another file). Linux: the same device and inode.
// DOS, which keeps no file identity: the directory entry of path has the handle's size, date and time.
[[nodiscard]] uint16_t FileIsNamed(FileHandle handle, const char* path, bool* same);

// ---- Ways out ----
// The hook that gives the line back (ClosePort). Exit, a run-time error and the stop signals run it.
void SetReleaseHook(void (*hook)());
void RunReleaseHook();
// The hook that ends unfinished file work (removes a delete's work file, then gives up the lock), or
// nullptr when there is none. Exit, a run-time error (before its report, which may wait) and the stop
// signals run it before the release hook, once however many of them come, so it may only delete,
// unlock and close files.
void SetCleanupHook(void (*hook)());
void RunCleanupHook();
// Runs the cleanup and release hooks, puts the local console back as it was, and ends with the status.
[[noreturn]] void Exit(uint8_t status);

// ---- The lines ----
// A serial port as the caller link sees it. index is 1 for the first port, 2 for the second.
// On a PC these are the 8250 registers; on Linux a device, a socket or standard input and output.
enum : uint8_t { ClearToSend = 0x10, CarrierDetect = 0x80 };
struct Line {
  bool (*present)(int16_t index);   // the machine lists this port
  bool (*answers)(int16_t index);   // a UART answers there; touches nothing when it does not
  // Set up the port with the BIOS parameter byte and start delivering received bytes to receive.
  void (*open)(int16_t index, uint8_t parameters, void (*receive)(uint8_t byte));
  void (*raiseControl)();           // DTR, RTS (and OUT2) on, before every byte sent
  // One read of the modem status lines: ClearToSend and CarrierDetect, in the 8250's bits.
  uint8_t (*modemStatus)();
  bool (*transmitterReady)();       // one read of "transmitter holding register empty"
  // False when the byte did not go: the carrier was gone as it was to be written (a UART's last look
  // at DCD and its write are one step).
  bool (*send)(uint8_t byte);
  // Sends the longest head of a run whose every byte the line takes at once, its handshake met with
  // nothing to raise or read (a socket with room in its buffer), and returns its length. A line that
  // raises and reads its wires for every byte (a UART, a serial device) sends none and returns 0.
  uint16_t (*sendAtOnce)(const uint8_t* bytes, uint16_t count);
  void (*close)();                  // stop receiving; the line stays up
};

// The lines of this machine.
const Line& MachineLine();

// Prepares the line that a DOOR32.SYS names, before the port is opened, on a system that reads one
// (ReadsDoor32); *remote says whether the call is a remote one. Comm type 1 (serial: the first port as
// this machine has it) needs nothing, nor does any comm type when --line named the line. Comm type 2
// puts the first port on the connection the board opened to the caller and left to the door under
// handle (-1 when line 2 holds no number, or a negative one), spoken to as telnet (Linux: an inherited
// descriptor, as PHONEDOOR_COM1=telnet:N, whatever its number); ErrInvalidHandle when handle is no
// connected socket. Comm type 0 is a local call, unless handle is a connected socket: then it is a
// remote call as comm type 2's, since a board that hands its caller over may write 0 for every call.
uint16_t PrepareDoor32Line(uint16_t commType, int32_t handle, bool* remote);

}  // namespace platform
