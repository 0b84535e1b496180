// The door's rule for links on the way to a file; see link_rule.h.
//
// The walk looks at each part by the path written out so far, as the door would look at the path
// without the rule, and makes sure beside the folder it holds open that what it saw is what is there;
// it reads a link's text with readlinkat and looks again, so that the text read is the one of the link
// whose owner was checked. The call itself then acts on the path written out with every link
// followed, which has no link left on it, by the same system call and the same path the door would
// give without the rule (open, stat, unlink, rename), so that a tracer that fails the calls on one
// path still meets them; an opening checks that what it opened is what lies in the folder.
#include "platform/posix/link_rule.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/retried.h"

namespace {

// As many links as the kernel follows on one path.
constexpr int MostHops = 40;
// A swap of a part while the door looks at it is another user's doing; a few looks settle it.
constexpr int MostLooks = 8;

// Whether a link as the last part is followed (an opening, a look at the file) or is itself what the
// call acts on (a delete, a rename, a creation that nothing may stand in the way of).
enum class LastLink : bool { Kept, Followed };

// Where a path leads: its last folder, held open until Leave, and the name in it (which may not
// exist). path is the same place written out, with every link followed put as where it leads.
// status is the last part's, when the walk looked at it (an existing file that is no link).
struct Place {
  int folder = -1;
  char name[NAME_MAX + 1] = {};
  char path[PATH_MAX] = {};
  struct stat status = {};
  bool looked = false;
};

void Leave(Place& place) {
  if (place.folder >= 0) close(place.folder);
  place.folder = -1;
}

bool Trusted(uid_t owner) { return owner == 0 || owner == geteuid(); }

int OpenFolder(int at, const char* name) { return openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// The part itself, a link not followed, beside the folder held open.
int Look(int folder, const char* name, struct stat* status) { return fstatat(folder, name, status, AT_SYMLINK_NOFOLLOW); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

// Told once for each link, however many calls of an operation meet it.
constinit char ToldLink[PATH_MAX] = {};

void RefuseLink(const char* link, uid_t owner, const char* target, posix::LinkFix fix) {
  if (!fix || std::strcmp(link, ToldLink) == 0) return;
  std::snprintf(ToldLink, sizeof ToldLink, "%s", link);
  char line[3 * PATH_MAX + 256];
  std::snprintf(line, sizeof line,
                "phonedoor: %s is a link of uid %u to %s; the door (uid %u) follows only its own user's and root's "
                "links: make it root's (chown -h root %s) %s",
                link, static_cast<unsigned>(owner), target, static_cast<unsigned>(geteuid()), link, fix);
  platform::ConsoleMessage(line);
}

// The walk: pending is what is still to walk, from at on; the place's path has come shown bytes.
class Walk {
 public:
  Walk(const char* path, Place& place) : place_(place) {
    std::snprintf(pending_, sizeof pending_, "%s", path);
    Restart(path[0] == '/');
  }

  int Run(LastLink last, posix::LinkFix fix) {
    for (int hops = 0, looks = 0; place_.folder >= 0;) {
      while (pending_[at_] == '/') at_++;
      if (pending_[at_] == '\0') return Done(".");
      size_t length = std::strcspn(pending_ + at_, "/");
      if (length > NAME_MAX) return ENAMETOOLONG;
      char part[NAME_MAX + 1];
      std::memcpy(part, pending_ + at_, length);
      part[length] = '\0';
      size_t after = at_ + length;
      while (pending_[after] == '/') after++;
      bool lastPart = pending_[after] == '\0';
      if (lastPart && last == LastLink::Kept) return Done(part);
      // A folder is entered without a look of its own; only what is no folder is looked at.
      int error = lastPart ? ELOOP : Enter(part, after);
      if (error == 0) continue;
      if (error != ELOOP && error != ENOTDIR) return error;
      struct stat status;
      error = LookByPath(part, &status);
      if (error) return lastPart && error == ENOENT ? Done(part) : error;
      if (S_ISLNK(status.st_mode)) {
        if (++hops > MostHops) return ELOOP;
        error = Follow(part, status, after, fix);
      } else if (lastPart) {
        place_.status = status;
        place_.looked = true;
        return Done(part);
      } else {
        error = S_ISDIR(status.st_mode) ? EAGAIN : ENOTDIR;
      }
      // A part that changed while it was looked at is looked at again.
      if (error == EAGAIN && ++looks < MostLooks) continue;
      if (error) return error == EAGAIN ? ELOOP : error;
    }
    return errno;
  }

 private:
  void Restart(bool fromRoot) {
    int folder = OpenFolder(AT_FDCWD, fromRoot ? "/" : ".");
    Leave(place_);
    place_.folder = folder;
    shown_ = 0;
    place_.path[0] = '\0';
    if (fromRoot) Show("/", "");
  }

  // The part as the path written out so far names it: 0 or the look's errno. A link is looked at
  // again beside the folder before it is followed, and an opening checks what it opened.
  int LookByPath(const char* part, struct stat* status) {
    char path[PATH_MAX];
    int n = std::snprintf(path, sizeof path, "%.*s%s", static_cast<int>(shown_), place_.path, part);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return ENAMETOOLONG;
    return fstatat(AT_FDCWD, path, status, AT_SYMLINK_NOFOLLOW) < 0 ? errno : 0;
  }

  bool Show(const char* part, const char* after) {
    int n = std::snprintf(place_.path + shown_, sizeof place_.path - shown_, "%s%s", part, after);
    if (n < 0 || static_cast<size_t>(n) >= sizeof place_.path - shown_) return false;
    shown_ += static_cast<size_t>(n);
    return true;
  }

  int Done(const char* name) {
    std::strcpy(place_.name, name);
    return Show(name, "") ? 0 : ENAMETOOLONG;
  }

  // Into a folder that is no link (O_NOFOLLOW): ELOOP for a link, ENOTDIR for any other file.
  int Enter(const char* part, size_t after) {
    int fd = OpenFolder(place_.folder, part);
    if (fd < 0) return errno;
    if (!Show(part, "/")) {
      close(fd);
      return ENAMETOOLONG;
    }
    close(place_.folder);
    place_.folder = fd;
    at_ = after;
    return 0;
  }

  // The link's text takes its place in what is still to walk, once the link is known to be the one
  // looked at (a link never changes its text: another link took its name, or none did).
  int Follow(const char* part, const struct stat& looked, size_t after, posix::LinkFix fix) {
    char target[PATH_MAX];
    ssize_t length = readlinkat(place_.folder, part, target, sizeof target - 1);
    struct stat again;
    if (length < 0) return errno == EINVAL || errno == ENOENT ? EAGAIN : errno;
    if (Look(place_.folder, part, &again) < 0 || !SameFile(again, looked) || again.st_uid != looked.st_uid)
      return EAGAIN;
    target[length] = '\0';
    if (!Trusted(looked.st_uid)) {
      char shown[PATH_MAX];
      std::snprintf(shown, sizeof shown, "%.*s%s", static_cast<int>(shown_), place_.path, part);
      RefuseLink(shown, looked.st_uid, target, fix);
      return EACCES;
    }
    char rest[sizeof pending_];
    std::snprintf(rest, sizeof rest, "%s", pending_ + after);
    int n = std::snprintf(pending_, sizeof pending_, "%s%s%s", target, rest[0] ? "/" : "", rest);
    if (n < 0 || static_cast<size_t>(n) >= sizeof pending_) return ENAMETOOLONG;
    at_ = 0;
    if (target[0] == '/') Restart(true);
    return 0;
  }

  Place& place_;
  char pending_[2 * PATH_MAX];
  size_t at_ = 0;
  size_t shown_ = 0;
};

// 0, or the errno that stopped the walk; the place is to be left either way.
int Reach(const char* path, LastLink last, Place& place, posix::LinkFix fix) {
  if (std::strlen(path) >= PATH_MAX) return ENAMETOOLONG;
  return Walk(path, place).Run(last, fix);
}

// Reaches the place and runs act there; act's result is the call's, its errno kept.
template <typename Act>
int AtPlace(const char* path, LastLink last, posix::LinkFix fix, Act act) {
  Place place;
  int result = -1;
  if (int error = Reach(path, last, place, fix)) errno = error;
  else result = act(place);
  int kept = errno;
  Leave(place);
  errno = kept;
  return result;
}

using posix::Retried;

// What was opened by the place's path is the file the walk found in its folder: no folder on the
// path was swapped for a link since, nor the name taken by another file. EAGAIN, to look again, when
// it is not.
int CheckOpened(int fd, const Place& place) {
  struct stat opened, there;
  if (fd < 0 || fstat(fd, &opened) < 0) return fd;
  if (Look(place.folder, place.name, &there) == 0 && SameFile(opened, there)) return fd;
  close(fd);
  errno = EAGAIN;
  return -1;
}

// Whether the last part is now a link: the walk found none, and another user put one in its place.
bool NowALink(const char* path) {
  return AtPlace(path, LastLink::Kept, nullptr, [](Place& place) {
           struct stat status;
           return Look(place.folder, place.name, &status) == 0 && S_ISLNK(status.st_mode) ? 0 : -1;
         }) == 0;
}

}  // namespace

namespace posix {

// O_NOFOLLOW fails with ELOOP where a link took the place of the last part after the walk; any other
// ELOOP is the opening's own failure. A file made by a creation that nothing may stand in the way of
// is not made again: a change of place after it is the failure.
int OpenOwned(const char* path, int flags, mode_t mode, LinkFix fix) {
  bool keep = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
  auto open = [&](Place& place) {
    return CheckOpened(Retried([&] { return ::open(place.path, flags | O_NOFOLLOW, mode); }), place);
  };
  for (int looks = 1;; looks++) {
    int fd = AtPlace(path, keep ? LastLink::Kept : LastLink::Followed, fix, open);
    bool again = fd < 0 && !keep && (errno == EAGAIN || (errno == ELOOP && NowALink(path)));
    if (!again || looks == MostLooks) {
      if (fd < 0 && errno == EAGAIN) errno = ELOOP;
      return fd;
    }
  }
}

int StatOwned(const char* path, struct stat* status, LinkFix fix) {
  for (int looks = 0; looks < MostLooks; looks++) {
    int result = AtPlace(path, LastLink::Followed, fix, [&](Place& place) {
      if (!place.looked) return fstatat(place.folder, place.name, status, AT_SYMLINK_NOFOLLOW);
      *status = place.status;
      return 0;
    });
    if (result < 0 || !S_ISLNK(status->st_mode)) return result;
  }
  errno = ELOOP;
  return -1;
}

bool WritableOwned(const char* path) {
  return AtPlace(path, LastLink::Followed, nullptr,
                 [](Place& place) { return faccessat(place.folder, place.name, W_OK, 0); }) == 0;
}

int DeleteOwned(const char* path) {
  return AtPlace(path, LastLink::Kept, DirectoryFix,
                 [](Place& place) { return Retried([&] { return unlink(place.path); }); });
}

int RenameOwned(const char* from, const char* to, unsigned flags) {
  return AtPlace(from, LastLink::Kept, DirectoryFix, [&](Place& source) {
    return AtPlace(to, LastLink::Kept, DirectoryFix, [&](Place& target) {
      return Retried([&] {
        return flags ? renameat2(AT_FDCWD, source.path, AT_FDCWD, target.path, flags) : rename(source.path, target.path);
      });
    });
  });
}

int ResolveOwned(const char* path, char* out, size_t cap, LinkFix fix) {
  int result = AtPlace(path, LastLink::Followed, fix, [&](Place& place) {
    if (std::strlen(place.path) >= cap) {
      errno = ENAMETOOLONG;
      return -1;
    }
    std::strcpy(out, place.path);
    return 0;
  });
  return result < 0 ? errno : 0;
}

}  // namespace posix
