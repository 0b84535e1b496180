// Another user of the machine, as the tests played by root need one: nobody, who plants links in a
// shared folder, and root's own files out of that user's reach that a link may point at.
#pragma once
#include <sys/types.h>

#include <string>

namespace others {

inline constexpr uid_t Nobody = 65534;

// A symbolic link at link to target that belongs to owner, as if that user had made it.
void Plant(const std::string& link, const std::string& target, uid_t owner = Nobody);

// Root's files in a folder of root's alone: one that exists (a stand-in for a password file, mode
// 0640) and a name beside it not made yet.
class Victims {
 public:
  Victims();
  ~Victims();
  Victims(const Victims&) = delete;
  Victims& operator=(const Victims&) = delete;

  std::string Existing() const { return folder_ + "/passwd"; }
  std::string Unmade() const { return folder_ + "/made"; }
  // The existing file has its bytes, mode and owner, and nothing is made beside it.
  bool Untouched() const;

 private:
  std::string folder_;
};

}  // namespace others
