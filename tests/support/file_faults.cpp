// Failing file calls; see file_faults.h. The Linux file calls are built once more for this, with their
// namespace named real_platform, so that this file can stand in for them under the platform's names.
#include "tests/support/file_faults.h"

#include <cstring>

// Puts a layer between the program's file calls and the Linux ones. A call is recorded by
// Injected, which answers with the planned error or 0, and on 0 goes on to the real_platform
// function of the same name; FoundName alone skips this. The plan and the lists are shared by all
// files and last until the next Arm or ArmEvery, so a test arms just before the calls it wants
// counted. The define has to stand before platform.h is read, since it is what gives that header's
// declarations the other namespace.
#define platform real_platform
#include "platform/platform.h"
#undef platform

namespace faults {
namespace {

// Two plans share these fields: while FailedKind is not empty it alone decides, and FailAt and
// FromThenOn are not looked at.
int FailAt = 0;
uint16_t Error = 0;
bool FromThenOn = false;
std::string FailedKind;
std::vector<std::string> MadeCalls, FailedCalls;

// The error this call is to fail with, or 0.
uint16_t Injected(const char* what, const char* path = nullptr) {
  std::string call = what;
  if (path) {
    // Without the folder, the recorded name is the same whatever temporary directory the test runs
    // in.
    const char* slash = std::strrchr(path, '/');
    call += std::string("(") + (slash ? slash + 1 : path) + ")";
  }
  // Recorded before the decision, so failed calls are in this list too and its size is the present
  // call's number.
  MadeCalls.push_back(call);
  // Compared with the bare kind, not the recorded name, so "delete" fails delete(A) and delete(B)
  // alike. The comma notes the failure, then yields Error.
  if (!FailedKind.empty()) return FailedKind == what ? (FailedCalls.push_back(call), Error) : 0;
  int n = static_cast<int>(MadeCalls.size());
  // With FailAt at 3, calls 1 and 2 go through and 3 fails; 4 and later fail only with FromThenOn.
  if (FailAt == 0 || n < FailAt || (n > FailAt && !FromThenOn)) return 0;
  FailedCalls.push_back(call);
  return Error;
}

// Real is fixed at compile time and the remaining arguments are passed on as they are. After an
// injected error Real is not run, so out parameters keep what they held.
template <auto Real, typename... Arguments>
uint16_t OnPath(const char* what, const char* path, Arguments... arguments) {
  if (uint16_t error = Injected(what, path)) return error;
  return Real(path, arguments...);
}

// A handle carries no name, so these calls are recorded by kind alone, as "write".
template <auto Real, typename... Arguments>
uint16_t OnHandle(const char* what, real_platform::FileHandle handle, Arguments... arguments) {
  if (uint16_t error = Injected(what)) return error;
  return Real(handle, arguments...);
}

}  // namespace

void Arm(int call, uint16_t error, bool fromThenOn) {
  FailAt = call;
  Error = error;
  FromThenOn = fromThenOn;
  // Without this, a kind left by an earlier ArmEvery would still override the call number.
  FailedKind.clear();
  MadeCalls.clear();
  FailedCalls.clear();
}

void ArmEvery(const std::string& kind, uint16_t error) {
  // Arm comes first because it clears FailedKind; the other way round the kind would be lost.
  Arm(0, error);
  FailedKind = kind;
}

// Both return the live lists, which grow with further calls and are emptied by the next Arm; copy
// them to keep them.
const std::vector<std::string>& Made() { return MadeCalls; }
const std::vector<std::string>& Failed() { return FailedCalls; }

}  // namespace faults

namespace platform {

using namespace real_platform;
using faults::OnHandle;
using faults::OnPath;

uint16_t FileOpenRead(const char* path, FileHandle* handle) {
  // The namespace has to be spelled out: plain FileOpenRead in here is this wrapper itself.
  return OnPath<real_platform::FileOpenRead>("open for reading", path, handle);
}
uint16_t FileOpenReadWrite(const char* path, FileHandle* handle) {
  return OnPath<real_platform::FileOpenReadWrite>("open for writing", path, handle);
}
uint16_t FileCreate(const char* path, FileHandle* handle) {
  return OnPath<real_platform::FileCreate>("create", path, handle);
}
uint16_t FileCreateNew(const char* path, FileHandle* handle) {
  return OnPath<real_platform::FileCreateNew>("create new", path, handle);
}
uint16_t FileShareLike(FileHandle handle, const char* like) {
  return OnHandle<real_platform::FileShareLike>("share like", handle, like);
}
uint16_t FileRead(FileHandle handle, uint8_t* buffer, ByteCount count, ByteCount* got) {
  return OnHandle<real_platform::FileRead>("read", handle, buffer, count, got);
}
uint16_t FileWrite(FileHandle handle, const uint8_t* buffer, ByteCount count) {
  return OnHandle<real_platform::FileWrite>("write", handle, buffer, count);
}
uint16_t FileSize(FileHandle handle, FileOffset* size) {
  return OnHandle<real_platform::FileSize>("size", handle, size);
}
uint16_t FileSeek(FileHandle handle, FileOffset position) {
  return OnHandle<real_platform::FileSeek>("seek", handle, position);
}
uint16_t FileTruncate(FileHandle handle) { return OnHandle<real_platform::FileTruncate>("truncate", handle); }
uint16_t FileSync(FileHandle handle) { return OnHandle<real_platform::FileSync>("sync", handle); }
uint16_t FileClose(FileHandle handle) {
  uint16_t error = faults::Injected("close");
  // Closed whatever Injected said, or a test of a failing close would leave the descriptor open.
  // The injected error wins over the real one.
  uint16_t closing = real_platform::FileClose(handle);
  return error ? error : closing;
}
uint16_t FileDelete(const char* path) { return OnPath<real_platform::FileDelete>("delete", path); }
uint16_t FileRename(const char* from, const char* to) {
  // Only the old name is recorded; the new one does not show in Made.
  if (uint16_t error = faults::Injected("rename", from)) return error;
  return real_platform::FileRename(from, to);
}
uint16_t FileAttributes(const char* path, uint8_t* attributes) {
  return OnPath<real_platform::FileAttributes>("attributes", path, attributes);
}
uint16_t FileRestore(const char* path) { return OnPath<real_platform::FileRestore>("restore", path); }
// It has no error to return, so it is neither recorded nor counted and does not shift the number
// of a later call.
void FoundName(const char* path, char* out, uint16_t cap) { real_platform::FoundName(path, out, cap); }
uint16_t FileResolveLink(const char* path, char* out, uint16_t cap) {
  return OnPath<real_platform::FileResolveLink>("resolve", path, out, cap);
}
uint16_t FileLock(FileHandle handle) { return OnHandle<real_platform::FileLock>("lock", handle); }
uint16_t FileUnlock(FileHandle handle) { return OnHandle<real_platform::FileUnlock>("unlock", handle); }
uint16_t FileIsNamed(FileHandle handle, const char* path, bool* same) {
  if (uint16_t error = faults::Injected("is named", path)) return error;
  return real_platform::FileIsNamed(handle, path, same);
}

}  // namespace platform

// The Linux file calls' own line for the sysop (a backup put back) goes to the tests' console.
namespace platform {
// Declared by hand, since the header was read here under the other namespace only.
void ConsoleMessage(const char* text);
}
void real_platform::ConsoleMessage(const char* text) { platform::ConsoleMessage(text); }
