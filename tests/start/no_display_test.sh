#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: no_display_test.sh KARVOLT QTPATHS, with DISPLAY naming a working X
# display (with_xvfb.sh starts one); QTPATHS, Qt's qtpaths tool, tells
# whether its Wayland platform plugin is installed.
# Where no platform can be started karvolt prints one line that names what
# failed (no display named, a display or Wayland socket that does not
# answer, a platform that cannot start) and exits with status 1, with
# nothing else on stderr; where one can, the window runs until the test ends
# it after two seconds.
set -u
exe=$1
plugins=$("$2" --query QT_INSTALL_PLUGINS)/platforms
live=${DISPLAY:?a working X display}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
passed=0
failed=0

n=$((RANDOM % 20000 + 40000))
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
no_plugin="karvolt: cannot start the graphical platform '%s' (no such plugin; available: *xcb*)"
if [ -e "$plugins/libqwayland-generic.so" ]; then
  wayland="karvolt: no graphical display (cannot connect to the Wayland socket $work/run/nowhere: No such file or directory)"
else
  wayland="karvolt: cannot start the graphical platform 'wayland' (no such plugin, install the package qt6-wayland; available: *xcb*)"
fi

# name | environment given on top of one without DISPLAY, WAYLAND_DISPLAY,
# QT_QPA_PLATFORM and QT_PLUGIN_PATH | stderr, a pattern ("start": the window
# runs) | Qt's own command-line options, if any
cases=(
  "none set||karvolt: no graphical display (DISPLAY is not set)"
  "all three empty|DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=|karvolt: no graphical display (DISPLAY is not set)"
  "a display that does not answer|DISPLAY=:$n|karvolt: no graphical display (cannot connect to DISPLAY :$n)"
  "xcb without DISPLAY|QT_QPA_PLATFORM=xcb|karvolt: no graphical display (DISPLAY is not set)"
  "xcb on a display that does not answer|QT_QPA_PLATFORM=xcb DISPLAY=:$n|karvolt: no graphical display (cannot connect to DISPLAY :$n)"
  "a platform that does not exist, the display working|DISPLAY=$live QT_QPA_PLATFORM=bogus|$(printf "$no_plugin" bogus)"
  "Wayland socket missing, the display working|DISPLAY=$live QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=nowhere|$wayland"
  "offscreen|QT_QPA_PLATFORM=offscreen|start"
  "a missing platform, then X|DISPLAY=$live QT_QPA_PLATFORM=bogus;xcb|start"
  "-platform before QT_QPA_PLATFORM|DISPLAY=$live QT_QPA_PLATFORM=xcb|$(printf "$no_plugin" bogus)|-platform bogus"
  "-display that does not answer, no DISPLAY||karvolt: no graphical display (cannot connect to DISPLAY :$n)|-display :$n"
)
# A platform that starts without a screen, where the machine has no frame
# buffer for it.
if [ ! -e /dev/fb0 ]; then
  cases+=("linuxfb without a frame buffer|QT_QPA_PLATFORM=linuxfb|karvolt: cannot start the graphical platform 'linuxfb' (no screen to show the window on)")
fi
for row in "${cases[@]}"; do
  IFS='|' read -r name vars expected args <<<"$row"
  read -r -a vars <<<"$vars"
  read -r -a args <<<"$args"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH \
    HOME="$work" XDG_RUNTIME_DIR="$work/run" CUPS_SERVER=/nonexistent "${vars[@]}" \
    timeout 2 "$exe" "${args[@]}" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  err=$(cat "$work/err")
  if [ "$expected" = start ]; then
    ok=$([ "$status" -eq 124 ] && ! grep -q '^karvolt:' "$work/err" && echo yes)
  else
    # shellcheck disable=SC2053
    ok=$([ "$status" -eq 1 ] && [[ $err == $expected ]] && [ "$(wc -l <"$work/err")" -eq 1 ] &&
      [ ! -s "$work/out" ] && echo yes)
  fi
  if [ "$ok" = yes ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL ($name): status $status, stderr:"; cat "$work/err"; echo "expected: $expected"
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
