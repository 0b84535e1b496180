// How the door reaches a file by its path, for every file it opens, makes, looks at, deletes or
// renames (the shared PHONE.LST and every file beside it, the drop file, the log): other users of the
// machine may write the shared folder, and so plant links there.
//
// The rule: a symbolic link on the way (any part of the path, and every link a link leads to, hop by
// hop) is followed only when it belongs to the door's own (effective) user or to root. Any other link
// refuses the path: the call fails with EACCES, nothing is opened or made, and the console is told in
// one line which link it was, whose, where it leads and how to mend it. This is stricter than the
// kernel's protected_symlinks, which also trusts a link whose owner owns the folder it lies in.
//
// The walk holds each folder open while it looks at the next part, and a call acts on the last part
// relative to that folder with O_NOFOLLOW (or on the name itself, for a delete or a rename): a link
// put in place of a part after it was looked at is never followed. An opening that meets such a link
// looks again, so that the new link meets the rule. A file is made through a link (a trusted link to a
// name not made yet) only where the rule follows it.
#pragma once
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstddef>

namespace posix {

// What the console's line about a refused link says to do besides making it root's: for the files
// beside the directory, give --directory the folder it leads to; for the log, give --log the file.
// nullptr: say nothing (a look whose refusal the call that follows it tells).
using LinkFix = const char*;
inline constexpr LinkFix DirectoryFix = "or give --directory the folder it leads to";
inline constexpr LinkFix LogFix = "or give --log the file it leads to";

// The system calls under the rule: each returns what its system call returns, errno set on a failure;
// one that a signal cut short (EINTR) is made again.
// OpenOwned's O_CREAT | O_EXCL keeps the last link (whatever is there fails with EEXIST).
int OpenOwned(const char* path, int flags, mode_t mode, LinkFix fix);
int StatOwned(const char* path, struct stat* status, LinkFix fix);
// Can the door's user write the file (access(2)'s W_OK)?
bool WritableOwned(const char* path);
int DeleteOwned(const char* path);
int RenameOwned(const char* from, const char* to, unsigned flags);
// The path itself, with every link on the way put as where it leads (a link to a name not made yet
// leads to that name), in out with a NUL: 0, ENAMETOOLONG when it does not fit in cap bytes, or the
// errno that stopped the walk.
[[nodiscard]] int ResolveOwned(const char* path, char* out, size_t cap, LinkFix fix);

}  // namespace posix
