// Whether the shared folder may lie on a network file system, with what that brings: a handle that
// goes stale once another machine has replaced its file (a change under the lock then starts again),
// and a file system that stops answering (never taken for a missing file). The core asks it with
// `if constexpr`, so that a system without such folders carries none of that code.
#pragma once

namespace platform {

inline constexpr bool NetworkFolders = true;

}  // namespace platform
