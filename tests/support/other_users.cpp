// Another user of the machine; see other_users.h.
#include "tests/support/other_users.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/line_helpers.h"

namespace others {

namespace fs = std::filesystem;

namespace {

// Plays root and a second user on one machine. Plant makes a link owned by that user, Victims
// makes the root-owned file such a link can aim at, and Untouched then compares it with these
// constants. Changing owners needs root.
constexpr char Precious[] = "root:x:0:0:root:/root:/bin/sh\n";
constexpr mode_t PreciousMode = 0640;

}  // namespace

void Plant(const std::string& link, const std::string& target, uid_t owner) {
  fs::create_symlink(target, link);
  // lchown changes the link itself; chown would follow it to the target.
  ASSERT_EQ(lchown(link.c_str(), owner, owner), 0) << link;
}

Victims::Victims() : folder_(lines::TempDirectory("phonedoor-victims")) {
  fs::permissions(folder_, fs::perms::owner_all);
  std::ofstream(Existing(), std::ios::binary) << Precious;
  // Set explicitly because the umask shapes the mode at creation.
  chmod(Existing().c_str(), PreciousMode);
}

Victims::~Victims() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

bool Victims::Untouched() const {
  struct stat status;
  // lstat does not follow links, so a link put in the file's place fails the check.
  return lstat(Existing().c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 07777) == PreciousMode &&
         status.st_uid == 0 && lines::ReadWholeFile(Existing()) == Precious &&
         !fs::exists(fs::symlink_status(Unmade())) &&
         std::distance(fs::directory_iterator(folder_), fs::directory_iterator()) == 1;
}

}  // namespace others
