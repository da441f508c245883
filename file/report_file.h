// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a finished report file in place, in folders that other users of
// the machine may share.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "file/report_file_failure.h"

namespace karvolt {

// Makes the file at `path` (absolute, or relative to the working folder)
// hold exactly `bytes`, or throws ReportFileFailure with a one-line reason
// that names the path and the system's error, e.g. "cannot replace
// /srv/report.pdf: Permission denied". The path is walked one name at a
// time, never through a link unchecked; the file is written through the
// descriptor it was created with, and nothing but a regular file is ever
// opened.
//
// - No file at the name: a new one, with the usual permissions (0666 less
//   the umask, or what the folder's default ACL gives). It is written and
//   synced unnamed (O_TMPFILE) and linked in whole, so a program killed on
//   the way leaves nothing behind. Where the filesystem has no unnamed
//   files (NFS, FAT, exFAT), it is made under a hidden part name
//   (".karvolt-" and six letters or digits, drawn from the kernel, the last
//   two a check over the first four) with an exclusive create, locked
//   (flock) while the print works on it, and renamed into place. There, a
//   later print clears the parts that a killed print left: of this user's,
//   over a minute old, and held by no print; a file of the user's own that
//   merely looks like one (".karvolt-backup") fails the check and stays.
// - A regular file: replaced whole by one written the same way (where a
//   rename will not replace a file, as fusefat's on Debian 13, the old one
//   is first moved aside as ".karvolt-old-" and six letters, and removed
//   once the new one is in place, or put back where it cannot be), which keeps
//   the old file's mode, and its owner and group where the user may give
//   them (root always may). A file that the user may not write is refused,
//   and so is one that another user (not root) owns in a folder that others
//   can change: it would stay theirs, report and all.
// - The folder lets the user write the file but not add one beside it, or
//   the old owner cannot be kept: the file is written in place, after its
//   room was reserved on the disk, and cut to the new length; but not a
//   file with more than one link in a folder that others can change (it
//   may be another user's hard link to a file of the user's elsewhere).
// - A symbolic link, at the name or at any folder on the way: followed only
//   where nobody else can have put it there (TrustedLink): nobody but the
//   user (or root) can change the folder it is in, or the link belongs to
//   the user (or root) and stands in a sticky folder of theirs, where
//   nobody else may rename it. Any other link fails before anything is
//   written, whoever owns it: in a folder that others may rename in, they
//   can move the user's own link onto the chosen name.
// - The kernel's links to open files (/proc/self/fd/N, /dev/stdout): their
//   text names no file, so they are refused, not followed.
// - Anything else (a folder, a device, a pipe, a socket): fails, nothing
//   opened.
// - Another writer that puts a file at the name in the meantime: the write
//   is tried once more on what is there then.
//
// A limit on the size of files (RLIMIT_FSIZE) makes the write fail ("File
// too large") rather than end the program.
//
// `go_on`, where given, is asked once the report is written and synced and
// before it is put at the name (or, in place, before the old file is
// touched): once it says no, the write fails ("stopped writing PATH: the
// print was given up") and the name is left as it was.
void WriteReportFile(const std::string& path, std::string_view bytes,
                     const std::function<bool()>& go_on = {});

// What WriteReportFile would find at `path`, looked at the same way,
// without opening or creating anything there.
struct NameCheck {
  enum class Verdict {
    kNew,          // nothing there, and the folder takes a new file
    kExisting,     // a regular file the user may replace
    kFolder,       // a folder
    kRefusedLink,  // a link on the way that it will not follow
    kRefused,      // another user's file in a shared folder, a pipe, a device
    kNotWritable,  // anything else that fails (no such folder, no permission)
  };
  Verdict verdict;
  std::string reason;  // for the last three: the line WriteReportFile would fail with
};
NameCheck CheckReportName(const std::string& path);

// The rule for a file already at the name: a file of `owner`'s in a folder
// with the status `folder` is written into by the user `me` when it is the
// user's or root's, or when nobody but the user and root can change that
// folder (neither its group nor others may write there). Anything else may
// have been planted by another user and is refused.
bool TrustedEntry(uid_t owner, const struct stat& folder, uid_t me);

// The rule for a link met anywhere on the way: a link of `owner`'s in
// `folder` is followed by `me` when nobody but the user and root can change
// that folder, or when the link is the user's or root's in a sticky folder
// of the user's or root's (as /tmp), where nobody else may rename it. In any
// other folder that others can change, someone else may have put it there
// or moved it onto the name, whoever owns it.
bool TrustedLink(uid_t owner, const struct stat& folder, uid_t me);

// Keeps a limit on the size of files from ending the program with SIGXFSZ:
// the write that reaches it fails with EFBIG instead. Leaves a handler that
// the program set alone.
void IgnoreFileSizeSignal();

}  // namespace karvolt
