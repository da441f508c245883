#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The release tarball (scripts/dist.sh, as make dist makes it) of the
# committed tree: every entry under karvolt-VERSION/, files 0644 or 0755
# and folders 0755, whatever git's tar.umask of the builder's own
# configuration says; the scripts keep their execute bit.
# Usage: dist_test.sh SOURCE_DIR VERSION
set -u
src=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$src" rev-parse --verify -q HEAD >/dev/null || { echo "SKIP: $src is no git work tree"; exit 77; }
# A builder whose git would make group-writable entries.
export GIT_CONFIG_GLOBAL=$work/gitconfig GIT_CONFIG_NOSYSTEM=1
git config --file "$work/gitconfig" tar.umask 0002
(cd "$src" && bash scripts/dist.sh "$version" "$work/k.tar.gz") || { echo "FAIL: dist.sh failed"; exit 1; }
failed=0
while read -r mode name; do
  case $name in
    "karvolt-$version"/*) ;;
    *) echo "FAIL: $name is not under karvolt-$version/"; failed=1; continue ;;
  esac
  case $mode in
    -rw-r--r-- | -rwxr-xr-x | drwxr-xr-x) ;;
    *) echo "FAIL: $name has mode $mode"; failed=1 ;;
  esac
done < <(tar -tvzf "$work/k.tar.gz" | awk '{print $1, $6}')
tar -tvzf "$work/k.tar.gz" | grep -q "^-rwxr-xr-x .* karvolt-$version/scripts/install-deps.sh$" ||
  { echo "FAIL: scripts/install-deps.sh lost its execute bit"; failed=1; }
[ $failed = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $failed
