// What the end-to-end tests of several nodes need beyond the harness: a board's shared folder with one
// PHONE.LST on every door's PATH, the keys of an add and a delete, the lines they store, and a lock
// held on a file by the test itself, as another node would hold it.
#pragma once
#include <string>
#include <vector>

#include "tests/support/door_under_test.h"
#include "tests/support/expected_screens.h"

namespace nodes {

// The lines of a directory file as its readers see them: each without its CR LF (or bare LF).
std::vector<std::string> SplitLines(const std::string& bytes);

class SharedFolder {
 public:
  explicit SharedFolder(const std::string& phoneList);
  ~SharedFolder();
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string PhoneListPath() const { return path_ + "/PHONE.LST"; }
  // The file that the doors lock for a change.
  std::string LockPath() const { return path_ + "/PHONE.LCK"; }
  std::string PhoneList() const;
  // PHONE.DEL, where the deletes keep the lines they removed; empty when there is none.
  std::string Deleted() const;
  // Every name in the folder, sorted, but the lock file, which stays once made.
  std::vector<std::string> Names() const;
  // A remote call without ANSI on a node whose PATH holds this folder.
  e2e::Options Node() const;

 private:
  std::string path_;
};

// The board that AddKeys adds under that name (upper case), and its stored line without the line end.
expect::Board Board(const std::string& name);
std::string Stored(const std::string& name);
// The row of a listing without ANSI that shows that stored line.
std::string Row(const std::string& stored);
// An add of that board from the menu, everything up to the confirmation, and the yes.
std::string AddKeys(const std::string& name);
inline const std::string Confirm = "y\r";
std::string DeleteKeys(const std::string& name);

inline const std::string MenuPrompt = "Your choice (1-7): ";
size_t Count(const std::string& text, const std::string& piece);
// Waits until the menu prompt has come count times in all.
bool WaitForMenu(e2e::Door& door, size_t count, int timeoutMs = 10000);

// An fcntl lock on the whole file, made when it is missing, held until destroyed.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace nodes
