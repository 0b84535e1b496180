// The door's rule for links on the way to a file; see link_rule.h.
#include "platform/posix/link_rule.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

// As many links as the kernel follows on one path.
constexpr int MostHops = 40;
// A swap of the last part while the door looks at it is another user's doing; a few looks settle it.
constexpr int MostLooks = 8;

// Whether a link as the last part is followed (an opening, a look at the file) or is itself what the
// call acts on (a delete, a rename, a creation that nothing may stand in the way of).
enum class LastLink : bool { Kept, Followed };

// Where a path leads: its last folder, held open until Leave, and the name in it (which may not
// exist). path is the same place written out, with every link followed put as where it leads.
struct Place {
  int folder = -1;
  char name[NAME_MAX + 1] = {};
  char path[PATH_MAX] = {};
};

void Leave(Place& place) {
  if (place.folder >= 0) close(place.folder);
  place.folder = -1;
}

bool Trusted(uid_t owner) { return owner == 0 || owner == geteuid(); }

int OpenFolder(int at, const char* name) { return openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC); }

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

// The walk: pending is what is still to walk, shown how far the place's path has come.
class Walk {
 public:
  Walk(const char* path, Place& place) : place_(place) {
    std::snprintf(pending_, sizeof pending_, "%s", path);
    Restart(path[0] == '/');
  }

  int Run(LastLink last, posix::LinkFix fix) {
    if (place_.folder < 0) return errno;
    for (int hops = 0;;) {
      while (pending_[at_] == '/') at_++;
      if (pending_[at_] == '\0') return Done(".");
      size_t length = std::strcspn(pending_ + at_, "/");
      if (length > NAME_MAX) return ENAMETOOLONG;
      char part[NAME_MAX + 1];
      std::memcpy(part, pending_ + at_, length);
      part[length] = '\0';
      at_ += length;
      while (pending_[at_] == '/') at_++;
      bool lastPart = pending_[at_] == '\0';
      if (lastPart && last == LastLink::Kept) return Done(part);
      int fd = openat(place_.folder, part, O_PATH | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return lastPart && errno == ENOENT ? Done(part) : errno;
      struct stat status;
      int error = fstat(fd, &status) < 0 ? errno : 0;
      if (!error && S_ISLNK(status.st_mode)) {
        error = ++hops > MostHops ? ELOOP : Follow(fd, part, status.st_uid, fix);
      } else if (!error && lastPart) {
        close(fd);
        return Done(part);
      } else if (!error && !S_ISDIR(status.st_mode)) {
        error = ENOTDIR;
      } else if (!error && !Show(part, "/")) {
        error = ENAMETOOLONG;
      } else if (!error) {
        close(place_.folder);
        place_.folder = fd;
        continue;
      }
      close(fd);
      if (error) return error;
    }
  }

 private:
  void Restart(bool fromRoot) {
    int folder = OpenFolder(AT_FDCWD, fromRoot ? "/" : ".");
    if (place_.folder >= 0) close(place_.folder);
    place_.folder = folder;
    shown_ = 0;
    place_.path[0] = '\0';
    if (fromRoot) Show("/", "");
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

  // The link's text, read from the link that was looked at, takes its place in what is still to walk.
  int Follow(int link, const char* part, uid_t owner, posix::LinkFix fix) {
    char target[PATH_MAX];
    ssize_t length = readlinkat(link, "", target, sizeof target - 1);
    if (length < 0) return errno;
    target[length] = '\0';
    if (!Trusted(owner)) {
      char shown[PATH_MAX];
      std::snprintf(shown, sizeof shown, "%.*s%s", static_cast<int>(shown_), place_.path, part);
      RefuseLink(shown, owner, target, fix);
      return EACCES;
    }
    char rest[sizeof pending_];
    std::snprintf(rest, sizeof rest, "%s", pending_ + at_);
    int n = std::snprintf(pending_, sizeof pending_, "%s%s%s", target, rest[0] ? "/" : "", rest);
    if (n < 0 || static_cast<size_t>(n) >= sizeof pending_) return ENAMETOOLONG;
    at_ = 0;
    if (target[0] == '/') Restart(true);
    return place_.folder < 0 ? errno : 0;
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

}  // namespace

namespace posix {

// O_NOFOLLOW fails with ELOOP where a link took the place of the last part after the walk.
int OpenOwned(const char* path, int flags, mode_t mode, LinkFix fix) {
  bool keep = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
  auto open = [&](Place& place) {
    int fd;
    do fd = openat(place.folder, place.name, flags | O_NOFOLLOW, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
  };
  for (int looks = 0; looks < MostLooks; looks++) {
    int fd = AtPlace(path, keep ? LastLink::Kept : LastLink::Followed, fix, open);
    if (fd >= 0 || errno != ELOOP || keep) return fd;
  }
  return -1;
}

int StatOwned(const char* path, struct stat* status, LinkFix fix) {
  for (int looks = 0; looks < MostLooks; looks++) {
    int result = AtPlace(path, LastLink::Followed, fix, [&](Place& place) {
      return fstatat(place.folder, place.name, status, AT_SYMLINK_NOFOLLOW);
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
  return AtPlace(path, LastLink::Kept, DirectoryFix, [](Place& place) {
    int result;
    do result = unlinkat(place.folder, place.name, 0);
    while (result < 0 && errno == EINTR);
    return result;
  });
}

int RenameOwned(const char* from, const char* to, unsigned flags) {
  return AtPlace(from, LastLink::Kept, DirectoryFix, [&](Place& source) {
    return AtPlace(to, LastLink::Kept, DirectoryFix, [&](Place& target) {
      return renameat2(source.folder, source.name, target.folder, target.name, flags);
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
