// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a test: with KARVOLT_NO_TMPFILE set, every open with
// O_TMPFILE fails as it does on a filesystem without unnamed files (NFS,
// some FUSE filesystems). With KARVOLT_NO_EMPTY_PATH set, linkat with
// AT_EMPTY_PATH fails as on a kernel that allows it only with a privilege.
// With KARVOLT_RENAME_NO_REPLACE set, a rename onto a name that exists
// fails with EEXIST, as fusefat 0.3 (Debian 13) does (and see
// KARVOLT_RENAME_PART_FAILS below). With
// KARVOLT_NO_HARD_LINKS set, hard links and renames that refuse to replace
// fail too, as on FAT and exFAT through FUSE (EPERM and EINVAL). With
// KARVOLT_HOLD_FSYNC naming a file, every fsync of a regular file waits
// while that file exists (at most 30 s), as on a stick whose driver takes
// its time: a print is held with its part in the folder.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);

int Forward(const char* symbol, int dirfd, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("KARVOLT_NO_TMPFILE")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const auto real = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, symbol));
  return real(dirfd, path, flags, mode);
}

mode_t ModeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

}  // namespace

extern "C" int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return Forward("openat", dirfd, path, flags, mode);
}

extern "C" int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return Forward("openat64", dirfd, path, flags, mode);
}

extern "C" int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                      int flags) {
  if (std::getenv("KARVOLT_NO_HARD_LINKS")) {
    errno = EPERM;
    return -1;
  }
  // As a kernel that lets only CAP_DAC_READ_SEARCH link a descriptor by
  // itself: ENOENT, as for an unnamed file without the privilege.
  if ((flags & AT_EMPTY_PATH) && std::getenv("KARVOLT_NO_EMPTY_PATH")) {
    errno = ENOENT;
    return -1;
  }
  using LinkAt = int (*)(int, const char*, int, const char*, int);
  const auto real = reinterpret_cast<LinkAt>(dlsym(RTLD_NEXT, "linkat"));
  return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

namespace {

bool RefusesToReplace(int newdirfd, const char* newpath) {
  struct stat st = {};
  if (!std::getenv("KARVOLT_RENAME_NO_REPLACE") ||
      ::fstatat(newdirfd, newpath, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  errno = EEXIST;
  return true;
}

// With KARVOLT_RENAME_PART_FAILS set too, a part (".karvolt-" but not
// ".karvolt-old-") is not renamed onto a free name either: EIO, as a stick
// pulled in the middle of a replacement.
bool FailsPart(const char* oldpath, const char* newpath) {
  const auto base = [](const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
  };
  const char* from = base(oldpath);
  if (!std::getenv("KARVOLT_RENAME_PART_FAILS") || std::strncmp(from, ".karvolt-", 9) != 0 ||
      std::strncmp(from, ".karvolt-old-", 13) == 0 ||
      std::strncmp(base(newpath), ".karvolt-", 9) == 0)
    return false;
  errno = EIO;
  return true;
}

}  // namespace

extern "C" int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
  if (RefusesToReplace(newdirfd, newpath) || FailsPart(oldpath, newpath)) return -1;
  using RenameAt = int (*)(int, const char*, int, const char*);
  const auto real = reinterpret_cast<RenameAt>(dlsym(RTLD_NEXT, "renameat"));
  return real(olddirfd, oldpath, newdirfd, newpath);
}

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                         unsigned int flags) {
  using RenameAt2 = int (*)(int, const char*, int, const char*, unsigned int);
  if (flags != 0 && std::getenv("KARVOLT_NO_HARD_LINKS")) {
    errno = EINVAL;
    return -1;
  }
  if (flags == 0 && (RefusesToReplace(newdirfd, newpath) || FailsPart(oldpath, newpath))) return -1;
  const auto real = reinterpret_cast<RenameAt2>(dlsym(RTLD_NEXT, "renameat2"));
  return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

extern "C" int fsync(int fd) {
  struct stat st = {};
  if (const char* hold = std::getenv("KARVOLT_HOLD_FSYNC");
      hold && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 3000 && ::access(hold, F_OK) == 0; ++i) ::nanosleep(&step, nullptr);
  }
  using Fsync = int (*)(int);
  const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}
