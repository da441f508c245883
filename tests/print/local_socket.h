// SPDX-License-Identifier: GPL-3.0-or-later
// Sockets in a folder of a test's own, for the print tests' stand-in
// servers and their clients: a listener, a connection, a whole write.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace karvolt::test_support {

// `path` as a socket's address; false where it is too long for one.
inline bool LocalAddress(const std::string& path, sockaddr_un& addr) {
  addr = {};
  if (path.size() >= sizeof(addr.sun_path)) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A socket listening at `path`; -1 where there is none.
inline int ListenAt(const std::string& path) {
  sockaddr_un addr;
  if (!LocalAddress(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
                  ::listen(fd, 8) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A connection to the socket at `path`; -1 where there is none.
inline int ConnectTo(const std::string& path) {
  sockaddr_un addr;
  if (!LocalAddress(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Writes all of `data`; false where the peer went away.
inline bool SendAll(int fd, const std::string& data) {
  for (size_t at = 0; at < data.size();) {
    const ssize_t n = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += size_t(n);
  }
  return true;
}

}  // namespace karvolt::test_support
