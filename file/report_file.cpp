// SPDX-License-Identifier: GPL-3.0-or-later
#include "file/report_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <utility>

#include "file/report_file_failure.h"

namespace karvolt {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
  throw ReportFileFailure(std::string(what) + " " + path + ": " + std::strerror(error));
}

// A failure that another writer at the same name may have caused: the name
// changed between looking at it and putting the report in place.
struct NameChanged : ReportFileFailure {
  using ReportFileFailure::ReportFileFailure;
};

[[noreturn]] void Changed(const char* what, const std::string& path, int error) {
  throw NameChanged(std::string(what) + " " + path + ": " + std::strerror(error));
}

// Thrown for a link that is not followed, or a file that is not written
// into, because another user may have put it there.
struct Refused : ReportFileFailure {
  using ReportFileFailure::ReportFileFailure;
};
struct RefusedLink : Refused {
  using Refused::Refused;
};

bool WriteAll(int fd, std::string_view bytes) {
  off_t at = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  return true;
}

// Nobody but the user or root can add, remove or rename entries.
bool OnlyTrustedChange(const struct stat& folder, uid_t me) {
  return (folder.st_uid == me || folder.st_uid == 0) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The rule for `owner`'s entry in the open folder `folder`.
bool TrustedIn(uid_t owner, int folder) {
  struct stat st = {};
  return ::fstat(folder, &st) == 0 && TrustedEntry(owner, st, ::geteuid());
}

// The rule for `owner`'s link in the open folder `folder`.
bool TrustedLinkIn(uid_t owner, int folder) {
  struct stat st = {};
  return ::fstat(folder, &st) == 0 && TrustedLink(owner, st, ::geteuid());
}

// Whether links in the open folder `folder` are the kernel's links to open
// files and folders (/proc/self/fd/N, /proc/PID/cwd): their text is no name
// to follow ("/home/u/gone.txt (deleted)", "pipe:[4711]"). The top of /proc
// ("self", "mounts") holds plain links.
bool HoldsKernelLinks(int folder) {
  struct statfs fs = {};
  struct stat st = {};
  constexpr ino_t kProcRoot = 1;
  return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC &&
         ::fstat(folder, &st) == 0 && st.st_ino != kProcRoot;
}

// Where a file of the chosen name lives: its folder, open as a path only,
// its name in it, the path that messages name, and what stands there
// (st_mode 0 for nothing).
struct Place {
  Fd folder;
  std::string name;
  std::string path;
  struct stat old = {};
};

std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  for (size_t at = 0; at < path.size();) {
    const size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at && path.compare(at, slash - at, ".") != 0)
      parts.emplace_back(path, at, slash - at);
    at = slash + 1;
  }
  return parts;
}

// Whether the last name of `path` can only be a folder: none (a path that
// ends in '/'), "." or "..".
bool EndsInAFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return last.empty() || last == "." || last == "..";
}

// Walks `chosen` one name at a time from the root (or the working folder),
// each opened as a path only and never through a link: a link met anywhere
// is followed by hand, where the rule for protected links lets a careful
// user follow it (the link belongs to the user or root, or nobody else can
// change its folder), and refused otherwise.
Place Resolve(const std::string& chosen) {
  Place place;
  place.path = chosen;
  if (EndsInAFolder(chosen)) Fail("cannot write", chosen, EISDIR);
  place.folder = Fd(::open(chosen.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder) Fail("cannot open the folder of", chosen, errno);
  std::deque<std::string> rest = Components(chosen);
  for (int links = 0;;) {
    std::string name = std::move(rest.front());
    rest.pop_front();
    const bool final = rest.empty();
    if (name == "..") {
      if (final) Fail("cannot write", place.path, EISDIR);
      place.folder = Fd(::openat(place.folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!place.folder) Fail("cannot open the folder of", place.path, errno);
      continue;
    }
    Fd entry(::openat(place.folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st = {};
    if (!entry) {
      if (final && errno == ENOENT) {
        place.name = std::move(name);
        return place;
      }
      Fail(final ? "cannot write" : "cannot open the folder of", place.path, errno);
    }
    if (::fstat(entry.get(), &st) != 0) Fail("cannot write", place.path, errno);
    if (S_ISLNK(st.st_mode)) {
      if (++links > 40) Fail("cannot write", chosen, ELOOP);
      if (HoldsKernelLinks(place.folder.get()))
        throw RefusedLink("will not follow " + place.path +
                          ": a link of the kernel's to an open file, not to a name");
      if (!TrustedLinkIn(st.st_uid, place.folder.get()))
        throw RefusedLink("will not follow " + place.path +
                          ": a link that another user may have placed in a folder others can "
                          "change");
      char target[4096];
      const ssize_t n = ::readlinkat(entry.get(), "", target, sizeof target);
      if (n <= 0 || n == static_cast<ssize_t>(sizeof target))
        Fail("cannot read the link", place.path, n < 0 ? errno : ENAMETOOLONG);
      const std::string next(target, static_cast<size_t>(n));
      if (final) {
        // Messages name the file the link leads to.
        const size_t end = place.path.find_last_of('/');
        place.path = next.front() == '/' || end == std::string::npos
                         ? next
                         : place.path.substr(0, end + 1) + next;
        if (EndsInAFolder(next)) Fail("cannot write", place.path, EISDIR);
      }
      if (next.front() == '/') {
        place.folder = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!place.folder) Fail("cannot open the folder of", place.path, errno);
      }
      std::deque<std::string> more = Components(next);
      rest.insert(rest.begin(), more.begin(), more.end());
      continue;
    }
    if (final) {
      place.name = std::move(name);
      place.old = st;
      return place;
    }
    if (!S_ISDIR(st.st_mode)) Fail("cannot open the folder of", place.path, ENOTDIR);
    place.folder = std::move(entry);
  }
}

// What must hold of a file already at the place before it is replaced or
// written into: it is a regular file, the user may write it, and it is not
// another user's in a folder that others can change (put there for the
// user to write a report into, it would stay theirs whichever way it is
// written).
void CheckExistingFile(const Place& place) {
  if (!S_ISREG(place.old.st_mode))
    throw Refused("cannot write " + place.path + ": not a regular file");
  if (!TrustedIn(place.old.st_uid, place.folder.get()))
    throw Refused("will not write into " + place.path +
                  ": a file that another user owns in a folder others can change");
  if (::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) !=
      0) {
    // Gone since it was looked at: another writer moved it aside.
    if (errno == ENOENT) Changed("cannot replace", place.path, errno);
    Fail("cannot replace", place.path, errno);
  }
}

// A name for a file on its way in: short and fixed, so that it fits beside
// a name of any length. Its last two letters are a check over the four
// before them, so that a name the user gave a file of their own
// (".karvolt-backup") is not taken for one.
constexpr char kPartPrefix[] = ".karvolt-";
constexpr char kPartLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kPartDrawn = 4, kPartCheck = 2, kPartRandom = kPartDrawn + kPartCheck;
constexpr size_t kLetterCount = sizeof kPartLetters - 1;

std::string PartCheck(std::string_view drawn) {
  uint32_t hash = 2166136261u;  // FNV-1a, over a salt of the program's own
  for (const char c : std::string_view("karvolt part ")) hash = (hash ^ uint8_t(c)) * 16777619u;
  for (const char c : drawn) hash = (hash ^ uint8_t(c)) * 16777619u;
  std::string check;
  for (size_t i = 0; i < kPartCheck; ++i, hash /= kLetterCount)
    check += kPartLetters[hash % kLetterCount];
  return check;
}

// Drawn from the kernel on every call: two processes forked from one that
// had drawn before still draw names of their own.
std::string PartName() {
  uint8_t bytes[kPartDrawn];
  size_t have = 0;
  while (have < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + have, sizeof bytes - have, 0);
    if (n > 0) have += size_t(n);
    else if (errno != EINTR) break;
  }
  if (have < sizeof bytes) {
    // No getrandom (a kernel before 3.17): the clock and the process.
    uint64_t mix = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   (uint64_t(::getpid()) << 32);
    for (size_t i = 0; i < sizeof bytes;
         ++i, mix = mix * 6364136223846793005u + 1442695040888963407u)
      bytes[i] = uint8_t(mix >> 56);
  }
  std::string drawn;
  for (const uint8_t b : bytes) drawn += kPartLetters[b % kLetterCount];
  return kPartPrefix + drawn + PartCheck(drawn);
}

bool IsPartName(const char* name) {
  const size_t prefix = sizeof kPartPrefix - 1;
  if (std::strncmp(name, kPartPrefix, prefix) != 0) return false;
  const std::string_view rest(name + prefix);
  return rest.size() == kPartRandom && rest.find_first_not_of(kPartLetters) == rest.npos &&
         rest.substr(kPartDrawn) == PartCheck(rest.substr(0, kPartDrawn));
}

// A print keeps a lock on its part from the moment it is made until it is
// put in place or removed, however long the filesystem takes (a FAT stick
// whose fsync took over a minute).
void HoldPart(int file) { (void)::flock(file, LOCK_EX | LOCK_NB); }

// A part of this user's that is over a minute older than the print at
// hand, and that no print holds, was left by a print that was killed on its
// way.
constexpr time_t kStalePart = 60;

void ClearStaleParts(int folder, time_t started) {
  const int open = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (open < 0) return;
  DIR* entries = ::fdopendir(open);
  if (!entries) {
    ::close(open);
    return;
  }
  const int at = ::dirfd(entries);
  while (const struct dirent* e = ::readdir(entries)) {
    struct stat st = {};
    if (!IsPartName(e->d_name) || ::fstatat(at, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1 ||
        st.st_mtime >= started - kStalePart)
      continue;
    Fd part(::openat(at, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!part) continue;
    struct stat now = {};
    // Removed while this print holds it, so that no print takes it up
    // meanwhile; one that another print holds stays.
    if (::flock(part.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(part.get(), &now) == 0 &&
        now.st_dev == st.st_dev && now.st_ino == st.st_ino)
      ::unlinkat(at, e->d_name, 0);
  }
  ::closedir(entries);
}

// Links the unnamed `file` into `folder` as `name`; fails (errno set, EEXIST
// where the name is taken) rather than replace anything.
bool LinkDescriptor(int file, int folder, const char* name) {
  if (::linkat(file, "", folder, name, AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT && errno != EPERM) return false;
  // Linking a descriptor by itself needs a privilege on older kernels; its
  // entry in /proc does not.
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// Links the unnamed `file` into `folder` under a part name nothing uses.
std::string LinkUnusedName(int file, int folder, const std::string& path) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    std::string name = PartName();
    if (LinkDescriptor(file, folder, name.c_str())) return name;
    if (errno != EEXIST) Fail("cannot write in the folder of", path, errno);
  }
  Fail("cannot write in the folder of", path, EEXIST);
}

// Where the filesystem has no unnamed files (O_TMPFILE: NFS, FAT, exFAT,
// most FUSE filesystems), the new file is made under a part name instead,
// removed again unless it was put in place.
struct NamedPart {
  int folder = -1;
  std::string name;
  bool placed = false;

  NamedPart() = default;
  NamedPart(const NamedPart&) = delete;
  NamedPart& operator=(const NamedPart&) = delete;
  ~NamedPart() { Remove(); }
  void Remove() {
    if (!name.empty() && !placed) ::unlinkat(folder, name.c_str(), 0);
    name.clear();
  }
};

Fd CreateNamedPart(int folder, NamedPart& part) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    std::string name = PartName();
    Fd file(::openat(folder, name.c_str(),
                     O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (file) {
      HoldPart(file.get());
      part.folder = folder;
      part.name = std::move(name);
      return file;
    }
    if (errno != EEXIST) return file;
  }
  errno = EEXIST;
  return Fd();
}

// Puts the named part at `name`, where nothing stands, without replacing a
// file that appeared there in the meantime: by a rename that refuses to
// replace, or a hard link. A filesystem with neither (FAT and exFAT through
// FUSE) gets a plain rename, right after a look that the name is still
// free.
void PlaceNewPart(NamedPart& part, const Place& place) {
  const int folder = part.folder;
  if (::renameat2(folder, part.name.c_str(), folder, place.name.c_str(), RENAME_NOREPLACE) == 0) {
    part.placed = true;
    return;
  }
  if (errno == EEXIST) Changed("cannot create", place.path, EEXIST);
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    Fail("cannot create", place.path, errno);
  if (::linkat(folder, part.name.c_str(), folder, place.name.c_str(), 0) == 0) return;
  if (errno == EEXIST) Changed("cannot create", place.path, EEXIST);
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP && errno != EMLINK)
    Fail("cannot create", place.path, errno);
  struct stat st = {};
  if (::fstatat(folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    Changed("cannot create", place.path, EEXIST);
  if (errno != ENOENT) Fail("cannot create", place.path, errno);
  if (::renameat(folder, part.name.c_str(), folder, place.name.c_str()) != 0) {
    // A rename that will not replace (fusefat on Debian 13) met a file that
    // came in the meantime.
    if (errno == EEXIST) Changed("cannot create", place.path, EEXIST);
    Fail("cannot create", place.path, errno);
  }
  part.placed = true;
}

// The name an old file is moved to where a rename will not replace it. It
// is no part name: the cleaner of stale parts leaves it alone, so that a
// print killed between the two renames leaves the old report beside the
// name rather than nothing.
constexpr char kAsidePrefix[] = ".karvolt-old-";

// Puts `part` in place of the old file at the place, by name only (nothing
// at the name is opened or followed). A filesystem whose rename will not
// replace a file (fusefat 0.3 on Debian 13: EEXIST) gets the old file
// moved aside first and removed once the new one stands at the name; where
// the new one cannot be put there, the old one goes back.
void ReplaceByRename(int folder, const std::string& part, const Place& place) {
  const char* name = place.name.c_str();
  const std::string& path = place.path;
  if (::renameat(folder, part.c_str(), folder, name) == 0) return;
  if (errno != EEXIST) Fail("cannot replace", path, errno);
  struct stat now = {};
  if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) Changed("cannot replace", path, ESTALE);
    Fail("cannot replace", path, errno);
  }
  if (now.st_dev != place.old.st_dev || now.st_ino != place.old.st_ino)
    Changed("cannot replace", path, ESTALE);
  std::string aside;
  for (int attempt = 0; attempt < 32 && aside.empty(); ++attempt) {
    std::string candidate = kAsidePrefix + PartName().substr(sizeof kPartPrefix - 1);
    struct stat st = {};
    if (::fstatat(folder, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      aside = std::move(candidate);
  }
  if (aside.empty()) Fail("cannot replace", path, EEXIST);
  if (::renameat(folder, name, folder, aside.c_str()) != 0) {
    if (errno == ENOENT) Changed("cannot replace", path, ESTALE);
    Fail("cannot replace", path, errno);
  }
  if (::renameat(folder, part.c_str(), folder, name) != 0) {
    const int error = errno;
    // Back to its name; where another writer's report took the name
    // meanwhile, the old report is superseded and goes.
    if (::renameat(folder, aside.c_str(), folder, name) != 0 && errno == EEXIST)
      ::unlinkat(folder, aside.c_str(), 0);
    if (error == EEXIST) Changed("cannot replace", path, error);
    Fail("cannot replace", path, error);
  }
  ::unlinkat(folder, aside.c_str(), 0);
}

// Opens the regular file at the place for writing, and nothing else: the
// name is first opened as a path only and checked, then the file behind
// that descriptor reopened, so that a pipe or a device swapped in
// meanwhile is never opened. Without /proc the name is opened without
// blocking and checked after.
Fd OpenRegularForWriting(const Place& place) {
  const std::string& path = place.path;
  const Fd at(::openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!at) Fail("cannot write", path, errno);
  // Still the regular file that was looked at.
  const auto check = [&](int fd) {
    struct stat now = {};
    if (::fstat(fd, &now) != 0) Fail("cannot write", path, errno);
    if (!S_ISREG(now.st_mode)) Fail("cannot write", path, ESTALE);
    if (now.st_dev != place.old.st_dev || now.st_ino != place.old.st_ino)
      Changed("cannot write", path, ESTALE);
  };
  check(at.get());
  const std::string self = "/proc/self/fd/" + std::to_string(at.get());
  Fd file(::open(self.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file && errno == ENOENT)
    file = Fd(::openat(place.folder.get(), place.name.c_str(),
                       O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file) Fail("cannot write", path, errno);
  check(file.get());
  return file;
}

// A file with a second name, in a folder that others can change, may be a
// hard link that another user made there to a file of the user's elsewhere
// (where the kernel does not protect hard links): writing into it would
// write that file. Replacing it whole leaves the other name alone.
void RefuseLinkedInPlace(const Place& place, nlink_t links) {
  struct stat folder = {};
  if (links > 1 &&
      (::fstat(place.folder.get(), &folder) != 0 || !OnlyTrustedChange(folder, ::geteuid())))
    throw Refused("will not write into " + place.path +
                  ": a file with other links in a folder others can change");
}

// Whether the caller still wants the report, asked before anything of it
// reaches the name: a print given up meanwhile leaves the file there as it
// was.
using GoOn = std::function<bool()>;
void CheckGoOn(const GoOn& go_on, const std::string& path) {
  if (go_on && !go_on())
    throw ReportFileFailure("stopped writing " + path + ": the print was given up");
}

void WriteInPlace(const Place& place, std::string_view bytes, const GoOn& go_on) {
  const std::string& path = place.path;
  const Fd file = OpenRegularForWriting(place);
  struct stat now = {};
  if (::fstat(file.get(), &now) != 0) Fail("cannot write", path, errno);
  RefuseLinkedInPlace(place, now.st_nlink);
  // Room first: a disk that is full then fails before the old report is
  // touched.
  const off_t size = static_cast<off_t>(bytes.size());
  if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS)
    Fail("cannot write", path, errno);
  CheckGoOn(go_on, path);
  if (!WriteAll(file.get(), bytes) || ::ftruncate(file.get(), size) != 0 ||
      ::fsync(file.get()) != 0)
    Fail("cannot write", path, errno);
}

void SyncFolder(int folder) {
  const Fd open(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (open) ::fsync(open.get());
}

void WriteOnce(const std::string& chosen, std::string_view bytes, time_t started,
               const GoOn& go_on) {
  const Place place = Resolve(chosen);
  const std::string& path = place.path;
  const struct stat& old = place.old;
  const bool exists = old.st_mode != 0;
  if (exists) CheckExistingFile(place);

  const int folder = place.folder.get();
  Fd file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  NamedPart named;
  if (file) {
    HoldPart(file.get());
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // Only here are parts made that a killed print leaves behind.
    ClearStaleParts(folder, started);
    file = CreateNamedPart(folder, named);
  }
  if (!file) {
    if (exists && (errno == EACCES || errno == EPERM)) return WriteInPlace(place, bytes, go_on);
    Fail(exists ? "cannot replace" : "cannot create", path, errno);
  }
  if (exists) {
    struct stat mine = {};
    if (::fstat(file.get(), &mine) != 0) Fail("cannot replace", path, errno);
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) {
      // The file keeps its owner and group, or it is not replaced at all.
      if (::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
        file = Fd();
        named.Remove();
        return WriteInPlace(place, bytes, go_on);
      }
    }
    // A filesystem without modes (FAT through FUSE) keeps the one it has.
    if ((mine.st_mode & 07777) != (old.st_mode & 07777) &&
        ::fchmod(file.get(), old.st_mode & 07777) != 0 && errno != ENOSYS && errno != EOPNOTSUPP)
      Fail("cannot replace", path, errno);
  }
  if (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0)
    Fail(exists ? "cannot replace" : "cannot create", path, errno);
  CheckGoOn(go_on, path);

  if (!named.name.empty()) {
    if (!exists) PlaceNewPart(named, place);
    if (exists) {
      ReplaceByRename(folder, named.name, place);
      named.placed = true;
    }
  } else if (!exists) {
    // Linked at the name itself: a name that appeared in the meantime stays.
    if (!LinkDescriptor(file.get(), folder, place.name.c_str())) {
      if (errno == EEXIST) Changed("cannot create", path, errno);
      Fail("cannot create", path, errno);
    }
  } else {
    const std::string part = LinkUnusedName(file.get(), folder, path);
    try {
      ReplaceByRename(folder, part, place);
    } catch (const ReportFileFailure&) {
      ::unlinkat(folder, part.c_str(), 0);
      throw;
    }
  }
  // Whoever may change the folder could have swapped the entry meanwhile
  // (or a second writer put its own report there).
  struct stat mine = {}, now = {};
  if (::fstat(file.get(), &mine) != 0) Fail("cannot write", path, errno);
  if (::fstatat(folder, place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      now.st_dev != mine.st_dev || now.st_ino != mine.st_ino)
    Changed("cannot write", path, ESTALE);
  SyncFolder(folder);
}

}  // namespace

bool TrustedEntry(uid_t owner, const struct stat& folder, uid_t me) {
  return owner == me || owner == 0 || OnlyTrustedChange(folder, me);
}

bool TrustedLink(uid_t owner, const struct stat& folder, uid_t me) {
  // In a sticky folder of the user's or root's, nobody else may rename an
  // entry they do not own; anywhere else that others may change, they may
  // move any link there onto the chosen name, the user's own among them.
  const bool sticky_mine =
      (folder.st_mode & S_ISVTX) != 0 && (folder.st_uid == me || folder.st_uid == 0);
  return OnlyTrustedChange(folder, me) || (sticky_mine && (owner == me || owner == 0));
}

void IgnoreFileSizeSignal() {
  struct sigaction now = {};
  if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
  }
}

NameCheck CheckReportName(const std::string& chosen) {
  using enum NameCheck::Verdict;
  try {
    const Place place = Resolve(chosen);
    if (place.old.st_mode == 0) {
      if (::faccessat(place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        Fail("cannot create", place.path, errno);
      return {kNew, {}};
    }
    if (S_ISDIR(place.old.st_mode)) return {kFolder, {}};
    CheckExistingFile(place);
    // Where the folder takes no new file, the report goes in place.
    if (::faccessat(place.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0)
      RefuseLinkedInPlace(place, place.old.st_nlink);
    return {kExisting, {}};
  } catch (const RefusedLink& refused) {
    return {kRefusedLink, refused.what()};
  } catch (const Refused& refused) {
    return {kRefused, refused.what()};
  } catch (const ReportFileFailure& failure) {
    return {kNotWritable, failure.what()};
  }
}

void WriteReportFile(const std::string& chosen, std::string_view bytes,
                     const std::function<bool()>& go_on) {
  IgnoreFileSizeSignal();
  const time_t started = std::time(nullptr);
  // Another writer that got to the name first: once more, on what is there
  // now. Where a rename will not replace, a replacement takes two renames,
  // and two writers can meet more than once.
  constexpr int kTries = 4;
  for (int tries = 1;; ++tries) {
    try {
      return WriteOnce(chosen, bytes, started, go_on);
    } catch (const NameChanged&) {
      if (tries == kTries) throw;
    }
  }
}

}  // namespace karvolt
