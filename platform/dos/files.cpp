// Files over int 21h handles. DOS's rename cannot replace, so a rename onto an existing file is the
// replace sequence of replace.h, and a file that it left under the backup name alone is put back.
#include "platform/backup_name.h"
#include "platform/dos/dos.h"
#include "platform/dos/replace.h"
#include "platform/platform.h"

namespace {

using dos::Call;
using dos::Offset;
using dos::Registers;

bool Exists(const char* path) {
  uint8_t attributes;
  // Any error counts as absent, not just a file that was not found.
  return platform::FileAttributes(path, &attributes) == platform::ErrNone;
}

void TellRestored(const char* path) {
  // The path goes out without a line end and the note ends the line, so the two read as one
  // message.
  dos::ConsoleLead(path);
  platform::ConsoleMessage(dos::RestoredNote);
}

uint16_t Rename(const char* from, const char* to) {
  // DOS takes the new name at ES:DI, so this relies on ES holding the program's segment, as DS
  // does for the old name.
  Registers r{.ax = 0x5600, .dx = Offset(from), .di = Offset(to)};
  return Call(r);
}

// The rename here has to be the plain DOS one: FileRename itself runs ReplaceWhenClosed on this
// table and would call itself without end.
constexpr dos::FileCalls DosFiles = {
    .rename = Rename, .remove = platform::FileDelete, .exists = Exists, .restored = TellRestored, .sharing = dos::ShareLoaded};

uint16_t Open(uint16_t function, const char* path, platform::FileHandle* handle) {
  // CX stays 0 from the defaults, which for a create (3C00h) means a file with normal attributes.
  Registers r{.ax = function, .dx = Offset(path)};
  if (uint16_t error = Call(r)) return error;
  *handle = static_cast<platform::FileHandle>(r.ax);
  return platform::ErrNone;
}

uint16_t HandleCall(uint16_t function, platform::FileHandle handle) {
  Registers r{.ax = function, .bx = static_cast<uint16_t>(handle)};
  return Call(r);
}

// The from code is DOS's: 0 counts from the start, 1 from the current position, 2 from the end.
// The offset is split over CX:DX, so 12345h goes as 1 and 2345h, and the new position comes back
// in DX:AX.
uint16_t Seek(platform::FileHandle handle, uint8_t from, uint32_t offset, uint32_t* position) {
  Registers r{.ax = static_cast<uint16_t>(0x4200 | from), .bx = static_cast<uint16_t>(handle),
              .cx = static_cast<uint16_t>(offset >> 16), .dx = static_cast<uint16_t>(offset)};
  if (uint16_t error = Call(r)) return error;
  *position = static_cast<uint32_t>(r.dx) << 16 | r.ax;
  return platform::ErrNone;
}

}  // namespace

namespace platform {

uint16_t FileOpenRead(const char* path, FileHandle* handle) { return Open(0x3D00, path, handle); }
uint16_t FileOpenReadWrite(const char* path, FileHandle* handle) { return Open(0x3D02, path, handle); }
uint16_t FileCreate(const char* path, FileHandle* handle) { return Open(0x3C00, path, handle); }

uint16_t FileRead(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t* got) {
  Registers r{.ax = 0x3F00, .bx = static_cast<uint16_t>(handle), .cx = count, .dx = Offset(buffer)};
  if (uint16_t error = Call(r)) return error;
  *got = r.ax;
  return ErrNone;
}

// A write of no bytes would cut the file: there is nothing to write.
uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, uint16_t count) {
  if (count == 0) return ErrNone;
  Registers r{.ax = 0x4000, .bx = static_cast<uint16_t>(handle), .cx = count, .dx = Offset(buffer)};
  if (uint16_t error = Call(r)) return error;
  return r.ax == count ? ErrNone : ErrDiskWrite;  // DOS writes less when the disk is full
}

uint16_t FileSize(FileHandle handle, FileOffset* size) {
  uint32_t here = 0, end = 0;
  // A move of 0 bytes from the current position changes nothing but reports where the handle
  // stands, so that the position can be put back after the trip to the end.
  if (uint16_t error = Seek(handle, 1, 0, &here)) return error;
  if (uint16_t error = Seek(handle, 2, 0, &end)) return error;
  uint16_t error = Seek(handle, 0, here, &here);
  // The size is handed out only once the old position is restored; on any error the caller's
  // variable is left as it was.
  if (!error) *size = end;
  return error;
}

uint16_t FileSeek(FileHandle handle, FileOffset position) {
  uint32_t ignored = 0;
  return Seek(handle, 0, position, &ignored);
}

// A write with CX 0, the default in Registers, makes the file end at the current position, so the
// caller has to seek to the wanted length first.
uint16_t FileTruncate(FileHandle handle) { return HandleCall(0x4000, handle); }
// Function 68h commits the handle's data to disk; it is one reason DosMain insists on DOS 3.3.
uint16_t FileSync(FileHandle handle) { return HandleCall(0x6800, handle); }
uint16_t FileClose(FileHandle handle) { return HandleCall(0x3E00, handle); }

uint16_t FileDelete(const char* path) {
  Registers r{.ax = 0x4100, .dx = Offset(path)};
  return Call(r);
}

uint16_t FileRename(const char* from, const char* to) { return dos::ReplaceWhenClosed(DosFiles, from, to); }

uint16_t FileAttributes(const char* path, uint8_t* attributes) {
  Registers r{.ax = 0x4300, .dx = Offset(path)};
  if (uint16_t error = Call(r)) return error;
  *attributes = static_cast<uint8_t>(r.cx);
  return ErrNone;
}

// With the file present this returns before Recover, so a leftover backup beside it stays until
// the next replace. Success does not prove that the file is there: Recover also returns no error
// when the backup is missing too.
uint16_t FileRestore(const char* path) { return Exists(path) ? uint16_t{ErrNone} : dos::Recover(DosFiles, path); }

}  // namespace platform
