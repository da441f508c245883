#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# With none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM set (or each set
# but empty), karvolt says so in one line on stderr and exits with status 1,
# before Qt gets to abort; so it does when DISPLAY names a display that does
# not answer. With one of them set it starts; QT_QPA_PLATFORM
# names Qt's offscreen platform here, so that no real display is needed, and
# the test ends it after a second.
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
expected="karvolt: no graphical display (DISPLAY is not set)"

# name | environment given on top of one without the three variables
cases=(
  "none set|"
  "all three empty|DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM="
)
for row in "${cases[@]}"; do
  name=${row%%|*}
  read -r -a vars <<<"${row#*|}"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${vars[@]}" HOME="$work" \
    timeout 20 "$exe" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  if [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "$expected" ] && [ ! -s "$work/out" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL ($name): status $status, stderr:"; cat "$work/err"; echo "stdout:"; cat "$work/out"
  fi
done

# A display that is named but does not answer (no X server has its socket):
# the same kind of line, naming it, and status 1 instead of Qt's abort.
n=$((RANDOM % 20000 + 40000))
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$n" HOME="$work" \
  timeout 20 "$exe" >"$work/out" 2>"$work/err" </dev/null
status=$?
if [ "$status" -eq 1 ] &&
  [ "$(cat "$work/err")" = "karvolt: no graphical display (cannot connect to DISPLAY :$n)" ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL (display :$n does not answer): status $status, stderr:"; cat "$work/err"
fi

# A platform named: past the check, the window runs until the test ends it.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen CUPS_SERVER=/nonexistent HOME="$work" \
  timeout 2 "$exe" >"$work/out" 2>"$work/err" </dev/null
status=$?
if [ "$status" -eq 124 ] && ! grep -q 'no graphical display' "$work/err"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAIL (offscreen): status $status, stderr:"; cat "$work/err"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
