#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under a locale made for it alone: localedef writes the
# locale into a scratch folder and LOCPATH points the C library at it, so
# the test needs no locale installed on the system.
#   with_locale.sh LANGUAGE_COUNTRY COMMAND...   (de_DE: LANG=de_DE.UTF-8)
set -u
name=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
localedef -i "$name" -f UTF-8 "$dir/$name.UTF-8" >"$dir/localedef.log" 2>&1 ||
  { cat "$dir/localedef.log"; echo "localedef could not make $name.UTF-8 (package locales)"; exit 1; }
# Given to the command only: this shell cannot switch to the new locale.
run=(env -u LANGUAGE -u LC_MESSAGES -u LC_TIME -u LC_NUMERIC
  LOCPATH="$dir" LANG="$name.UTF-8" LC_ALL="$name.UTF-8")
# The C library must take the locale, or Qt would fall back to C.UTF-8.
"${run[@]}" locale >"$dir/locale.log" 2>&1
grep -qx "LC_MESSAGES=\"$name.UTF-8\"" "$dir/locale.log" && ! grep -q Cannot "$dir/locale.log" ||
  { cat "$dir/locale.log"; echo "the C library does not take $name.UTF-8"; exit 1; }
"${run[@]}" "$@"
