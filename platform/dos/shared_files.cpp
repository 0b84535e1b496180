// Files that several nodes share: the region lock of function 5Ch over the whole file, the check that a
// name still leads to the file a handle has open, and the paths that DOS, having no links, leaves as
// they are. Without SHARE (error 1) a lock succeeds and the file stays unlocked.
#include "platform/dos/dos.h"
#include "platform/dos/held_files.h"
#include "platform/platform.h"

namespace {

using dos::Call;
using dos::Registers;

// Every byte present and to come: offset 0, length FFFFFFFFh.
uint16_t Region(uint16_t function, platform::FileHandle handle) {
  Registers r{.ax = function, .bx = static_cast<uint16_t>(handle), .cx = 0, .dx = 0, .si = 0xFFFF, .di = 0xFFFF};
  uint16_t error = Call(r);
  if (error == platform::ErrInvalidFunction) return platform::ErrNone;
  return error;
}

bool HeldElsewhere(uint16_t error) { return error == platform::ErrLockViolation || error == dos::ErrSharingViolation; }

// The found entry of function 4Eh: time at 16h, date at 18h, size at 1Ah.
constinit uint8_t Found[43];

uint16_t FoundWord(uint16_t at) { return static_cast<uint16_t>(Found[at] | Found[at + 1] << 8); }
uint32_t FoundSize() { return FoundWord(0x1A) | static_cast<uint32_t>(FoundWord(0x1C)) << 16; }

uint16_t FindEntry(const char* path) {
  Registers dta{.ax = 0x1A00, .dx = dos::Offset(Found)};
  Call(dta);
  Registers r{.ax = 0x4E00, .cx = 0, .dx = dos::Offset(path)};
  return Call(r);
}

}  // namespace

namespace platform {

uint16_t FileCreateNew(const char* path, FileHandle* handle) {
  Registers r{.ax = 0x5B00, .cx = 0, .dx = dos::Offset(path)};
  if (uint16_t error = Call(r)) return error;
  *handle = static_cast<FileHandle>(r.ax);
  return ErrNone;
}

uint16_t FileShareLike(FileHandle, const char*) { return ErrNone; }

uint16_t FileLock(FileHandle handle) {
  return dos::RetryWhileHeld([handle] { return Region(0x5C00, handle); }, HeldElsewhere);
}

// A close is not promised to free a region still locked under SHARE: a failed unlock is tried again.
uint16_t FileUnlock(FileHandle handle) {
  uint16_t error = Region(0x5C01, handle);
  return error ? Region(0x5C01, handle) : error;
}

// A handle's size can lag behind another node's writes; a false "another file" only costs a reopen.
uint16_t FileIsNamed(FileHandle handle, const char* path, bool* same) {
  Registers stamp{.ax = 0x5700, .bx = static_cast<uint16_t>(handle)};
  if (uint16_t error = Call(stamp)) return error;
  uint32_t size = 0;
  if (uint16_t error = FileSize(handle, &size)) return error;
  uint16_t error = FindEntry(path);
  bool missing = error == ErrFileNotFound || error == 18;  // 18: no more files
  if (error && !missing) return error;
  *same = !missing && FoundWord(0x16) == stamp.cx && FoundWord(0x18) == stamp.dx && FoundSize() == size;
  return ErrNone;
}

uint16_t FileResolveLink(const char* path, char* out, uint16_t cap) {
  uint16_t length = 0;
  while (path[length]) length++;
  if (length >= cap) return ErrPathNotFound;
  for (uint16_t i = 0; i <= length; i++) out[i] = path[i];
  return ErrNone;
}

}  // namespace platform
