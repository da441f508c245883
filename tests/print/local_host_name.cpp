// SPDX-License-Identifier: GPL-3.0-or-later
// In a test program that talks to the private print server, the machine is
// named "localhost", which every hosts file answers for. Before libcups
// fetches a printer's description, it looks up the machine's own name;
// where the hosts file lacks that name, the lookup goes to the name server,
// and a name server that stalls freezes the window's thread as no print
// server did. These tests measure the print server's waits against the
// window's bounds, so they must not depend on a name server. Exported from
// the program (local_host_name in CMake), this comes before the C
// library's gethostname for every library loaded.
#include <cerrno>
#include <cstddef>
#include <cstring>

extern "C" int gethostname(char* name, size_t size) noexcept {
  static constexpr char kName[] = "localhost";
  if (size < sizeof(kName)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(name, kName, sizeof(kName));
  return 0;
}
