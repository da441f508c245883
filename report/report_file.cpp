// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "report/report_printer.h"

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
  throw PrintFailure(std::string(what) + " " + path + ": " + std::strerror(error));
}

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
bool OnlyTrustedChange(const struct stat& folder) {
  const uid_t me = ::geteuid();
  return (folder.st_uid == me || folder.st_uid == 0) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Where a file of the chosen name lives: its folder, open as a path only,
// and its name in it.
struct Place {
  Fd folder;
  std::string name;
};

Place OpenPlace(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  if (folder.empty()) folder = "/";
  Place place{Fd(), slash == std::string::npos ? path : path.substr(slash + 1)};
  if (place.name.empty() || place.name == "." || place.name == "..")
    Fail("cannot write", path, EISDIR);
  place.folder = Fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder) Fail("cannot open the folder of", path, errno);
  return place;
}

// A name for the moment between linking the finished file in and renaming
// it over the old one: short and fixed, so that it fits beside a name of
// any length.
std::string PartName() {
  static std::minstd_rand random(std::random_device{}());
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".karvolt-";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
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

// Where the filesystem has no unnamed files (O_TMPFILE: NFS, some FUSE
// filesystems), the new file is made under a part name instead, removed
// again unless it was put in place.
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
    Fd file(
        ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file) {
      part.folder = folder;
      part.name = std::move(name);
      return file;
    }
    if (errno != EEXIST) return file;
  }
  errno = EEXIST;
  return Fd();
}

void WriteInPlace(const Place& place, const struct stat& old, const std::string& path,
                  std::string_view bytes) {
  const Fd file(::openat(place.folder.get(), place.name.c_str(),
                         O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file) Fail("cannot write", path, errno);
  struct stat now {};
  if (::fstat(file.get(), &now) != 0) Fail("cannot write", path, errno);
  if (!S_ISREG(now.st_mode) || now.st_dev != old.st_dev || now.st_ino != old.st_ino)
    Fail("cannot write", path, ESTALE);
  // Room first: a disk that is full then fails before the old report is
  // touched.
  const off_t size = static_cast<off_t>(bytes.size());
  if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS)
    Fail("cannot write", path, errno);
  if (!WriteAll(file.get(), bytes) || ::ftruncate(file.get(), size) != 0 ||
      ::fsync(file.get()) != 0)
    Fail("cannot write", path, errno);
}

void SyncFolder(int folder) {
  const Fd open(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (open) ::fsync(open.get());
}

// Follows links at the chosen name, as the rule for protected links lets
// it, to the place of the file itself; `old` is what stands there (st_mode
// 0 for nothing). Throws a RefusedLink for a link it will not follow.
struct RefusedLink : PrintFailure {
  using PrintFailure::PrintFailure;
};

Place Resolve(const std::string& chosen, std::string& path, struct stat& old) {
  path = chosen;
  Place place = OpenPlace(path);
  for (int links = 0;; ++links) {
    if (::fstatat(place.folder.get(), place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) Fail("cannot write", path, errno);
      old.st_mode = 0;
      return place;
    }
    if (!S_ISLNK(old.st_mode)) return place;
    if (links == 40) Fail("cannot write", chosen, ELOOP);
    // The link itself, so that what is checked is what is read.
    const Fd link(
        ::openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat link_stat {
    }, folder_stat{};
    if (!link || ::fstat(link.get(), &link_stat) != 0 || !S_ISLNK(link_stat.st_mode) ||
        ::fstat(place.folder.get(), &folder_stat) != 0)
      Fail("cannot write", path, errno ? errno : ESTALE);
    const uid_t owner = link_stat.st_uid;
    if (owner != ::geteuid() && owner != 0 && !OnlyTrustedChange(folder_stat))
      throw RefusedLink("will not follow " + path +
                        ": a link that another user may have placed in a folder others can "
                        "change");
    char target[4096];
    const ssize_t n = ::readlinkat(link.get(), "", target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target))
      Fail("cannot read the link", path, n < 0 ? errno : ENAMETOOLONG);
    std::string next(target, static_cast<size_t>(n));
    if (next.front() != '/') {
      const size_t slash = path.find_last_of('/');
      next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
    }
    path = std::move(next);
    place = OpenPlace(path);
  }
}

}  // namespace

bool IsRefusedLink(const std::string& chosen) {
  std::string path;
  struct stat old {};
  try {
    Resolve(chosen, path, old);
  } catch (const RefusedLink&) {
    return true;
  } catch (const PrintFailure&) {
  }
  return false;
}

void WriteReportFile(const std::string& chosen, std::string_view bytes) {
  std::string path;
  struct stat old {};
  const Place place = Resolve(chosen, path, old);

  const bool exists = old.st_mode != 0;
  if (exists && !S_ISREG(old.st_mode))
    throw PrintFailure("cannot write " + path + ": not a regular file");
  if (exists && ::faccessat(place.folder.get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
    Fail("cannot replace", path, errno);

  const int folder = place.folder.get();
  Fd file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  NamedPart named;
  if (!file && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    file = CreateNamedPart(folder, named);
  if (!file) {
    if (exists && (errno == EACCES || errno == EPERM)) return WriteInPlace(place, old, path, bytes);
    Fail(exists ? "cannot replace" : "cannot create", path, errno);
  }
  if (exists) {
    struct stat mine {};
    if (::fstat(file.get(), &mine) != 0) Fail("cannot replace", path, errno);
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) {
      // The file keeps its owner and group, or it is not replaced at all.
      if (::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
        file = Fd();
        named.Remove();
        return WriteInPlace(place, old, path, bytes);
      }
    }
    if (::fchmod(file.get(), old.st_mode & 07777) != 0) Fail("cannot replace", path, errno);
  }
  if (!WriteAll(file.get(), bytes) || ::fsync(file.get()) != 0)
    Fail(exists ? "cannot replace" : "cannot create", path, errno);

  if (!named.name.empty()) {
    // A new file must not replace a name that appeared in the meantime.
    if (!exists && ::linkat(folder, named.name.c_str(), folder, place.name.c_str(), 0) != 0)
      Fail("cannot create", path, errno);
    if (exists && ::renameat(folder, named.name.c_str(), folder, place.name.c_str()) != 0)
      Fail("cannot replace", path, errno);
    if (exists) named.placed = true;
  } else if (!exists) {
    // Linked at the name itself: a name that appeared in the meantime stays.
    if (!LinkDescriptor(file.get(), folder, place.name.c_str())) Fail("cannot create", path, errno);
  } else {
    const std::string part = LinkUnusedName(file.get(), folder, path);
    if (::renameat(folder, part.c_str(), folder, place.name.c_str()) != 0) {
      const int error = errno;
      ::unlinkat(folder, part.c_str(), 0);
      Fail("cannot replace", path, error);
    }
  }
  // Whoever may change the folder could have swapped the entry meanwhile.
  struct stat mine {
  }, now{};
  if (::fstat(file.get(), &mine) != 0 ||
      ::fstatat(folder, place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      now.st_dev != mine.st_dev || now.st_ino != mine.st_ino)
    Fail("cannot write", path, ESTALE);
  SyncFolder(folder);
}

}  // namespace karvolt
