#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the release tarball of a commit: karvolt-VERSION/ with the
# committed tree, file times those of the commit.
#   dist.sh VERSION OUTPUT [COMMIT]   (COMMIT: HEAD where not given)
# git archive gives its entries the modes of git's tar.umask, 0002 unless
# configured, so group-writable files (0664, 0775) by default; the umask
# is named here, so that every builder's tarball has 0644 and 0755.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 VERSION OUTPUT [COMMIT]" >&2; exit 2; }
git -c tar.umask=0022 archive --format=tar.gz --prefix="karvolt-$1/" -o "$2" "${3:-HEAD}"
