// Which file systems are shared among machines; see shared_mount.h.
#include "platform/posix/shared_mount.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace {

// Those that linux/magic.h may lack.
constexpr long FuseMagic = 0x65735546, CifsMagic = 0xFF534D42, Smb2Magic = 0xFE534D42, CephMagic = 0x00C36400,
               AfsMagic = 0x5346414F, V9fsMagic = 0x01021997, CodaMagic = 0x73757245, OcfsMagic = 0x7461636F,
               Gfs2Magic = 0x01161970, LustreMagic = 0x0BD00BD0;

struct Kind {
  long type;
  const char* name;
};

constexpr Kind SharedKinds[] = {
    {FuseMagic, "FUSE"},     {NFS_SUPER_MAGIC, "NFS"}, {CifsMagic, "SMB"},   {Smb2Magic, "SMB"},
    {CephMagic, "Ceph"},     {AfsMagic, "AFS"},        {V9fsMagic, "9P"},    {CodaMagic, "Coda"},
    {OcfsMagic, "OCFS2"},    {Gfs2Magic, "GFS2"},      {LustreMagic, "Lustre"},
};

}  // namespace

namespace posix {

const char* SharedMountKind(long type) {
  for (const Kind& kind : SharedKinds)
    if (kind.type == type) return kind.name;
  return nullptr;
}

const char* SharedMountKindOf(const char* path) {
  struct statfs status;
  return statfs(path, &status) < 0 ? nullptr : SharedMountKind(static_cast<long>(status.f_type));
}

bool OnSharedMount(int fd, dev_t device) {
  static dev_t known = 0;
  static bool shared = false;
  if (device == known && known != 0) return shared;
  struct statfs status;
  // Unknown is taken for shared: dropping pages costs a read, a stale page costs a line.
  shared = fstatfs(fd, &status) < 0 || SharedMountKind(static_cast<long>(status.f_type)) != nullptr;
  known = device;
  return shared;
}

}  // namespace posix
