// What the tests on a shared volume need: the mounts the cluster script made (PHONEDOOR_CLUSTER_MOUNTS,
// their paths joined by ':'), a fresh folder on the volume seen through each of them, and doors
// whose PATH is that folder through one mount. Without the variable the tests are skipped: the
// script is what makes the volume (tests/cluster/cluster_test.sh).
#pragma once
#include <string>
#include <vector>

#include "tests/support/nodes_support.h"

namespace cluster {

// The mount points; empty when the test does not run under the cluster script.
std::vector<std::string> Mounts();

// A folder of its own on the volume with PHONE.LST holding phoneList, written through the first mount.
class VolumeFolder {
 public:
  VolumeFolder(const std::string& name, const std::string& phoneList);
  // Through mount index (0 for the first).
  std::string Path(size_t mount) const;
  std::string PhoneList(size_t mount) const;
  // Whether the folder holds a file of that name.
  bool Has(size_t mount, const std::string& name) const;
  // A remote call without ANSI whose PATH holds the folder through that mount.
  e2e::Options Node(size_t mount) const;

 private:
  std::string relative_;
};

// Waits until the menu prompt has come count times in all; false when the door ended first or the
// time ran out.
bool WaitForMenu(e2e::Door& door, size_t count, int timeoutMs);
// Whether the door's process has ended (and waits to be collected).
bool Ended(const e2e::Door& door);

}  // namespace cluster
