#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command beside a load on every core of the machine: stress-ng
# workers of this run's own, one per core, stopped by their process id when
# the command ends and never running longer than SECONDS.
#
#   with_cpu_load.sh SECONDS COMMAND...
set -u
seconds=$1
shift
command -v stress-ng >/dev/null || { echo "SKIPPED: needs stress-ng (package stress-ng)"; exit 77; }
stress-ng --cpu "$(nproc)" --timeout "${seconds}s" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null' EXIT
"$@"
