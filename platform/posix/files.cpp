// Files on Linux: the platform's file calls over POSIX descriptors, errno mapped to DOS numbers.
// Boards on Linux often write the drop file and the directory file in lower case: when DOOR.SYS or
// PHONE.LST is missing as written, door.sys or phone.lst in the same directory stands in for it.
// Every path is reached under the door's rule for links (link_rule.h).
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "path_limit.h"
#include "platform/backup_name.h"
#include "platform/platform.h"
#include "platform/posix/failure.h"
#include "platform/posix/link_rule.h"
#include "platform/posix/output.h"
#include "platform/posix/retried.h"
#include "platform/posix/shared_mount.h"
#include "platform/posix/wake.h"

static_assert(platform::LongestPath == PATH_MAX - 1, "the core's paths are as long as the system's");
static_assert(sizeof(off_t) >= sizeof(platform::FileOffset), "every offset of the core is one of the system's");

namespace {

// Room for a path the system takes, with its NUL.
using PathBuffer = char[PATH_MAX];

using posix::DirectoryFix;

// A network file system (or the FUSE daemon in front of one) that does not answer: the drive is not
// ready, which is neither a missing file nor a refusal. EBADFD is a handle the client would not open
// again once the server came back, since the lock taken on it was lost while it did not answer.
bool NotAnswering(int error) {
  switch (error) {
    case ENOTCONN: case ETIMEDOUT: case EHOSTDOWN: case EHOSTUNREACH: case ENETDOWN: case ENETUNREACH:
    case ENETRESET: case ECONNABORTED: case ECONNRESET: case ECONNREFUSED: case ENOLINK: case ECOMM:
    case EBADFD: return true;
    default: return false;
  }
}

uint16_t DosError(int error, uint16_t otherwise) {
  if (NotAnswering(error)) return platform::ErrNotReady;
  switch (error) {
    case ENOENT: return platform::ErrFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return platform::ErrPathNotFound;
    case EMFILE: case ENFILE: return platform::ErrTooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return platform::ErrAccessDenied;
    // A network file system's handle to a file that another machine replaced or removed.
    case EBADF: case ESTALE: return platform::ErrInvalidHandle;
    case EXDEV: return platform::ErrNotSameDevice;
    case EEXIST: return platform::ErrFileExists;
    case ENOSPC: case EDQUOT: case EFBIG: case EIO: return platform::ErrDiskWrite;
    default: return otherwise;
  }
}

// A read fails as a read, unless its handle went bad or the file system does not answer.
uint16_t ReadError(int error) {
  return error == EBADF || error == ESTALE || NotAnswering(error) ? DosError(error, platform::ErrDiskRead)
                                                                   : uint16_t{platform::ErrDiskRead};
}

using posix::Retried;

// A network file system may find the name it looked up a moment ago replaced by another machine
// (ESTALE, after the kernel's own second look): a fresh opening looks the name up again.
constexpr int StaleOpenings = 3;

int OpenDescriptor(const char* path, int flags) {
  int fd = -1;
  for (int tries = StaleOpenings; tries-- > 0;) {
    fd = posix::OpenOwned(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666, DirectoryFix);
    if (fd >= 0 || errno != ESTALE) break;
  }
  return fd;
}

// The file's status as the file system holds it now: on a network mount the server's, never the
// kernel's attribute cache, which keeps another machine's old size for a second.
int FreshStatus(int fd, struct statx* status) {
  return statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_TYPE | STATX_SIZE | STATX_NLINK | STATX_INO, status);
}

// On a mount that other machines write, pages cached by an earlier read may hold their old bytes,
// even at the fresh size: they go, so that the reads from here on ask the server.
void DropStalePages(int fd, const struct statx& status) {
  if (posix::OnSharedMount(fd, makedev(status.stx_dev_major, status.stx_dev_minor)))
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

// Only a regular file is opened: a FIFO, a device or a link to one would hang the door or feed it for
// ever. The opening itself never waits, and the descriptor blocks again once it is known to be a file.
uint16_t TakeRegular(int fd, const char* path, platform::FileHandle* handle) {
  struct statx status;
  bool known = FreshStatus(fd, &status) == 0;
  if (!known || !S_ISREG(status.stx_mode) || fcntl(fd, F_SETFL, 0) < 0) {
    const char* reason = known && !S_ISREG(status.stx_mode) ? "not a regular file" : nullptr;
    posix::NoteFailure(platform::ErrAccessDenied, path, errno, reason);
    close(fd);
    return platform::ErrAccessDenied;
  }
  DropStalePages(fd, status);
  *handle = static_cast<platform::FileHandle>(fd);
  return platform::ErrNone;
}

uint16_t OpenRegular(const char* path, int flags, platform::FileHandle* handle) {
  int fd = OpenDescriptor(path, flags);
  if (fd < 0) return posix::NoteFailure(DosError(errno, platform::ErrAccessDenied), path, errno);
  return TakeRegular(fd, path, handle);
}

// A call's result: 0, or its failure, kept with what it was made on (failure.h).
template <typename Subject>
uint16_t Result(int status, uint16_t otherwise, Subject on) {
  return status < 0 ? posix::NoteFailure(DosError(errno, otherwise), on, errno) : 0;
}

constexpr char ReadOnlyMark[] = "no write permission bit: marked read-only";

constexpr const char* LowerCaseNames[][2] = {{"DOOR.SYS", "door.sys"}, {"PHONE.LST", "phone.lst"}};

// The same path ending in the lower-case name, when its last component is one of those two names.
bool LowerCaseVariant(const char* path, PathBuffer& variant) {
  const char* slash = std::strrchr(path, '/');
  size_t directory = slash ? static_cast<size_t>(slash + 1 - path) : 0;
  for (const auto& [exact, lower] : LowerCaseNames) {
    if (std::strcmp(path + directory, exact) != 0 || directory + std::strlen(lower) >= sizeof variant) continue;
    std::memcpy(variant, path, directory);
    std::strcpy(variant + directory, lower);
    return true;
  }
  return false;
}

// DOS refuses to write a file marked read-only, whoever asks; root on Linux may write any file. A file
// with no write bit for anyone is the mark here, for every user alike.
bool NoWriteBit(const struct stat& status) { return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Looks whose refusal of a link the call after them tells.
bool MarkedReadOnly(const char* path) {
  struct stat status;
  return posix::StatOwned(path, &status, nullptr) == 0 && NoWriteBit(status);
}

// What the system says of a path on which it meets no link: missing or there, for the links' rule
// as well, in one call, where the rule's walk makes two or three for every folder on the way (every
// opening asks it, the start-up of several names in every folder of PATH). A link met, or any other
// answer, is the walk's to give.
enum class Found { Missing, There, AskTheWalk };

Found FoundWithoutLinks(const char* path) {
  open_how how = {.flags = O_PATH | O_CLOEXEC, .mode = 0, .resolve = RESOLVE_NO_SYMLINKS};
  int fd = static_cast<int>(syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how));
  if (fd >= 0) {
    close(fd);
    return Found::There;
  }
  return errno == ENOENT ? Found::Missing : Found::AskTheWalk;
}

bool Missing(const char* path) {
  if (Found found = FoundWithoutLinks(path); found != Found::AskTheWalk) return found == Found::Missing;
  struct stat status;
  return posix::StatOwned(path, &status, nullptr) < 0 && errno == ENOENT;
}

// The path to use for an existing file: the path itself unless only its lower-case variant exists.
const char* ExistingName(const char* path, PathBuffer& variant) {
  if (Missing(path) && LowerCaseVariant(path, variant) && !Missing(variant)) return variant;
  return path;
}

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  timespec pause = {0, ms * 1000000L};
  nanosleep(&pause, nullptr);
}

// The whole file, from offset 0 to beyond any end it will ever have.
int SetLock(int fd, short type) {
  struct flock region = {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &region);
}

}  // namespace

namespace platform {

uint16_t FileOpenRead(const char* path, FileHandle* handle) {
  PathBuffer variant;
  return OpenRegular(ExistingName(path, variant), O_RDONLY, handle);
}

uint16_t FileOpenReadWrite(const char* path, FileHandle* handle) {
  PathBuffer variant;
  path = ExistingName(path, variant);
  if (MarkedReadOnly(path)) return posix::NoteFailure(ErrAccessDenied, path, 0, ReadOnlyMark);
  return OpenRegular(path, O_RDWR, handle);
}

uint16_t FileCreate(const char* path, FileHandle* handle) {
  if (MarkedReadOnly(path)) return posix::NoteFailure(ErrAccessDenied, path, 0, ReadOnlyMark);
  return OpenRegular(path, O_RDWR | O_CREAT | O_TRUNC, handle);
}

// The file made is this program's alone: an opening that fails after it goes takes it away again.
uint16_t FileCreateNew(const char* path, FileHandle* handle) {
  int fd = OpenDescriptor(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) return posix::NoteFailure(DosError(errno, ErrAccessDenied), path, errno);
  uint16_t error = TakeRegular(fd, path, handle);
  if (error) posix::DeleteOwned(path);
  return error;
}

// The owner and the group go first, since a change of owner may clear mode bits. Only root may give
// a file away, and a user only a group of its own: what is refused stays the door's, and the mode
// alone then lets the others in.
uint16_t FileShareLike(FileHandle handle, const char* like) {
  PathBuffer variant;
  struct stat status;
  if (posix::StatOwned(ExistingName(like, variant), &status, DirectoryFix) < 0)
    return errno == ENOENT ? uint16_t{ErrNone} : DosError(errno, ErrAccessDenied);
  if (fchown(handle, status.st_uid, status.st_gid) < 0) (void)fchown(handle, static_cast<uid_t>(-1), status.st_gid);
  constexpr mode_t ReadWrite = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  return Result(fchmod(handle, status.st_mode & ReadWrite), ErrAccessDenied, handle);
}

uint16_t FileRead(FileHandle handle, uint8_t* buffer, ByteCount count, ByteCount* got) {
  ssize_t n = Retried([&] { return read(handle, buffer, count); });
  if (n < 0) return posix::NoteFailure(ReadError(errno), handle, errno);
  *got = static_cast<ByteCount>(n);
  return ErrNone;
}

uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, ByteCount count) {
  while (count > 0) {
    ssize_t n = Retried([&] { return write(handle, buffer, count); });
    if (n < 0) return posix::NoteFailure(DosError(errno, ErrDiskWrite), handle, errno);
    if (n == 0) return posix::NoteFailure(ErrDiskWrite, handle, 0, "nothing written");
    buffer += n;
    count -= static_cast<ByteCount>(n);
  }
  return ErrNone;
}

uint16_t FileSize(FileHandle handle, FileOffset* size) {
  struct statx status;
  if (FreshStatus(handle, &status) < 0) return posix::NoteFailure(DosError(errno, ErrDiskRead), handle, errno);
  *size = static_cast<FileOffset>(status.stx_size);
  return ErrNone;
}

uint16_t FileSeek(FileHandle handle, FileOffset position) {
  return Result(lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0 ? -1 : 0, ErrDiskRead, handle);
}

uint16_t FileTruncate(FileHandle handle) {
  off_t here = lseek(handle, 0, SEEK_CUR);
  if (here < 0) return posix::NoteFailure(DosError(errno, ErrDiskWrite), handle, errno);
  return Result(Retried([=] { return ftruncate(handle, here); }), ErrDiskWrite, handle);
}

uint16_t FileSync(FileHandle handle) {
  return Result(Retried([=] { return fsync(handle); }), ErrDiskWrite, handle);
}

// What the door writes it syncs and checks through a fresh opening before it closes; a handle that a
// network file system calls stale at the close has lost nothing more.
uint16_t FileClose(FileHandle handle) {
  return Result(close(handle) < 0 && errno != ESTALE ? -1 : 0, ErrDiskWrite, handle);
}

uint16_t FileDelete(const char* path) { return Result(posix::DeleteOwned(path), ErrAccessDenied, path); }

// A directory file found under its lower-case name is the one replaced.
uint16_t FileRename(const char* from, const char* to) {
  PathBuffer variant;
  to = ExistingName(to, variant);
  return Result(posix::RenameOwned(from, to, 0), ErrAccessDenied, to);
}

void FoundName(const char* path, char* out, uint16_t cap) {
  PathBuffer variant;
  std::snprintf(out, cap, "%s", ExistingName(path, variant));
}

uint16_t FileAttributes(const char* path, uint8_t* attributes) {
  PathBuffer variant;
  path = ExistingName(path, variant);
  struct stat status;
  if (FoundWithoutLinks(path) == Found::Missing) return DosError(ENOENT, ErrFileNotFound);
  if (posix::StatOwned(path, &status, DirectoryFix) < 0) return DosError(errno, ErrFileNotFound);
  *attributes = S_ISDIR(status.st_mode) ? AttrDirectory : 0;
  if (NoWriteBit(status) || !posix::WritableOwned(path)) *attributes |= AttrReadOnly;
  return ErrNone;
}

// A DOS node on the same folder replaces the file in steps, and one cut short leaves it under its
// backup name alone: it is put back as the DOS node itself would, never over a file that took the
// name meanwhile. The start-up looks in every folder of PATH, system folders too: only one that
// holds a backup sees a rename, the one call that puts it back.
uint16_t FileRestore(const char* path) {
  PathBuffer variant, backup;
  bool there = !Missing(path) || (LowerCaseVariant(path, variant) && !Missing(variant));
  if (there || !dos::BackupName(path, backup, sizeof backup) || Missing(backup)) return ErrNone;
  if (posix::RenameOwned(backup, path, RENAME_NOREPLACE) < 0)
    return errno == ENOENT ? uint16_t{ErrNone} : DosError(errno, ErrAccessDenied);
  char line[PATH_MAX + sizeof dos::RestoredNote];
  std::snprintf(line, sizeof line, "%s%s", path, dos::RestoredNote);
  ConsoleMessage(line);
  return ErrNone;
}

}  // namespace platform

namespace platform {

// A link to a name not made yet leads to that name: the file an add is to make there.
uint16_t FileResolveLink(const char* path, char* out, uint16_t cap) {
  PathBuffer variant;
  int error = posix::ResolveOwned(ExistingName(path, variant), out, cap, DirectoryFix);
  if (error == 0) return ErrNone;
  return error == ENAMETOOLONG ? uint16_t{ErrPathNotFound} : DosError(error, ErrFileNotFound);
}

// Polled rather than waited for in F_OFD_SETLKW, which only a signal could cut short. The pause grows,
// so that a short hold costs a short wait and a long one few system calls.
// What the caller was sent goes out before the wait.
uint16_t FileLock(FileHandle handle) {
  posix::FlushOutput();
  int mode = fcntl(handle, F_GETFL);
  if (mode < 0) return DosError(errno, ErrInvalidHandle);
  short type = (mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
  long long until = NowMs() + FileLockWaitSeconds * 1000LL;
  for (int pause = 1;; pause = pause < 50 ? pause * 2 : 50) {
    posix::EndIfStopped();
    if (SetLock(handle, type) == 0) return ErrNone;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR)
      return posix::NoteFailure(DosError(errno, ErrLockViolation), handle, errno);
    if (NowMs() >= until) return posix::NoteFailure(ErrLockViolation, handle, 0, "locked by another program for the whole wait");
    SleepMs(pause);
  }
}

uint16_t FileUnlock(FileHandle handle) { return Result(SetLock(handle, F_UNLCK), ErrLockViolation, handle); }

// The path's own lookup may come from the kernel's entry cache, which on a network mount still names
// a file that another machine has since replaced: the file on the handle, asked of the server, has
// no name left then (or its handle is stale). Once the file is known to be the one named, the reads
// that follow see the server's data.
uint16_t FileIsNamed(FileHandle handle, const char* path, bool* same) {
  PathBuffer variant;
  struct statx opened;
  struct stat named;
  if (FreshStatus(handle, &opened) < 0) {
    if (errno != ESTALE) return DosError(errno, ErrInvalidHandle);
    *same = false;
    return ErrNone;
  }
  *same = opened.stx_nlink > 0 && posix::StatOwned(ExistingName(path, variant), &named, nullptr) == 0 &&
          named.st_dev == makedev(opened.stx_dev_major, opened.stx_dev_minor) && named.st_ino == opened.stx_ino;
  if (*same) DropStalePages(handle, opened);
  return ErrNone;
}

}  // namespace platform
