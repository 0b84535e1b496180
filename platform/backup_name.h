// The name a DOS replace (platform/dos/replace.h) moves a file aside to while it replaces it, and the
// line that says a file was put back from it. Both platforms know them: a Linux node puts back what a
// DOS node on the same folder left under it.
#pragma once
#include <cstdint>

namespace dos {

// The path with its extension made "$$$" (added when it has none), written to out with a NUL. False,
// and out empty, when that does not fit in cap bytes.
bool BackupName(const char* path, char* out, uint16_t cap);

// What the console says after the path whose backup took its name again.
inline constexpr char RestoredNote[] = ": put back from its backup, which a replace cut short had left";

}  // namespace dos
