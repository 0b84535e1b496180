// Whether a file lies on a file system that other machines change too (a FUSE or network mount),
// where the kernel's page cache may hold another machine's old bytes of it. On such a mount the file
// calls drop the cached pages of a file before they read it under the lock; on a local one the cache
// is the file, and nothing is dropped.
#pragma once
#include <sys/types.h>

namespace posix {

// The name of the kind of shared mount that a file system's magic number (statfs's f_type) says,
// such as "FUSE" or "NFS"; nullptr for a local file system.
const char* SharedMountKind(long type);
// The kind of shared mount that the file or folder at path lies on, as SharedMountKind names it;
// nullptr for a local one, or when path cannot be looked at.
const char* SharedMountKindOf(const char* path);
// For the open descriptor fd: whether its file lies on such a mount. Asked of the system once for
// each device, so that the local disk costs one call, not one a read.
bool OnSharedMount(int fd, dev_t device);

}  // namespace posix
