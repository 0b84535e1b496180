// Whether the shared folder may lie on a network file system: not for DOS nodes, which take no lock
// there (see platform/posix/limits for what it brings).
#pragma once

namespace platform {

inline constexpr bool NetworkFolders = false;

}  // namespace platform
