#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test on a small filesystem of its own that fills up: a 12 KiB tmpfs
# (the report takes about 13 KiB), mounted in a private mount namespace (so
# no other process sees it) on a scratch folder, which KARVOLT_SMALL_DISK
# names. Exit 77 (skipped) where
# mount namespaces are not available.
#
#   small_disk_test.sh TEST_BINARY TEST_FUNCTION...
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v unshare >/dev/null || { echo "SKIPPED: no unshare"; exit 77; }
# A chroot whose root is not a mount point (a build root) has none: unshare
# cannot make its root private there.
if ! why=$(unshare -m --propagation private true 2>&1); then
  echo "SKIPPED: no private mount namespace here (${why:-unshare failed})"
  exit 77
fi
KARVOLT_SMALL_DISK=$work unshare -m --propagation private bash -c '
  mount -t tmpfs -o size=12k,mode=0755 karvolt-small "$KARVOLT_SMALL_DISK" || exit 77
  "$@"' bash "$@"
