#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test command where every tool it needs is installed.
#
#   needs.sh skip|fail NEED... -- COMMAND...
#
# Each NEED is PACKAGE:PROGRAM (a program on PATH or in the system's sbin
# folders), PACKAGE:/FILE or PACKAGE:import:MODULE (a module that the
# system's /usr/bin/python3 finds, wherever the distribution installs it),
# PACKAGE being the Debian package that brings it. Where one is missing, "skip" exits 77, which CTest counts as skipped
# and shows with this line; "fail" (KARVOLT_MAINTAINER_MODE, where every
# tool was installed) fails. The command then runs with
# KARVOLT_MAINTAINER_MODE=1 in its environment under "fail", so that its own
# checks of what it meets fail rather than skip too.
set -u
mode=$1
shift
missing=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  package=${1%%:*}
  what=${1#*:}
  shift
  case $what in
    /*) [ -e "$what" ] ;;
    import:*)
      what="the Python module ${what#import:}"
      /usr/bin/python3 -c 'import importlib.util, sys; sys.exit(importlib.util.find_spec(sys.argv[1]) is None)' \
        "${what##* }" >/dev/null 2>&1 ;;
    *) PATH=$PATH:/usr/sbin:/sbin command -v "$what" >/dev/null ;;
  esac || missing+=("$what (package $package)")
done
shift
if [ ${#missing[@]} -gt 0 ]; then
  list=$(printf '%s, ' "${missing[@]}")
  if [ "$mode" = fail ]; then
    echo "missing ${list%, }: KARVOLT_MAINTAINER_MODE runs every test"
    exit 1
  fi
  echo "SKIPPED: needs ${list%, }"
  exit 77
fi
[ "$mode" = fail ] && export KARVOLT_MAINTAINER_MODE=1
exec "$@"
