// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a finished report file in place, in folders that other users of
// the machine may share.
#pragma once

#include <string>
#include <string_view>

namespace karvolt {

// Makes the file at `path` (absolute, or relative to the working folder)
// hold exactly `bytes`, or throws PrintFailure with a one-line reason that
// names the path and the system's error, e.g. "cannot replace
// /srv/report.pdf: Permission denied". The file is written through the
// descriptor it was created with; no name is ever reopened.
//
// - No file at the name: a new one, with the usual permissions (0666 less
//   the umask, or what the folder's default ACL gives). It is written and
//   synced unnamed (O_TMPFILE) and linked in whole, so a program killed on
//   the way leaves nothing behind.
// - A regular file: replaced whole by one written the same way, which keeps
//   the old file's mode, and its owner and group where the user may give
//   them (root always may). A file that the user may not write is refused.
// - The folder lets the user write the file but not add one beside it, or
//   the old owner cannot be kept: the file is written in place, after its
//   room was reserved on the disk, and cut to the new length.
// - A symbolic link: followed only where the kernel's rule for protected
//   links would let a careful user follow it: the link belongs to the user
//   (or root), or nobody but the user (or root) can change the folder it is
//   in. Any other link fails before anything is written.
// - Anything else (a folder, a device, a pipe): fails, nothing written.
void WriteReportFile(const std::string& path, std::string_view bytes);

// Whether WriteReportFile would refuse `path` for a link at it (or at the
// end of its links) that it will not follow.
bool IsRefusedLink(const std::string& path);

}  // namespace karvolt
