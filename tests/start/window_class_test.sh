#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts karvolt on a private Xvfb server, reads its window's WM_CLASS and
# compares the class with the StartupWMClass of the desktop entry; and reads
# the icons the window gives the desktop (_NET_WM_ICON), which must hold
# every size the package installs for the launcher in ICON_DIR (hicolor/)
# up to 128 x 128: Qt's xcb plugin leaves the 256 x 256 one out (seen with
# Qt 6.4), and a taskbar scales down the 128 one.
# Usage: window_class_test.sh KARVOLT DESKTOP_ENTRY ICON_DIR
set -u
exe=$1
entry=$2
icon_dir=$3
work=$(mktemp -d)
xvfb_pid=
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
verdict() { echo "$1"; if [ "$2" = pass ]; then echo "1 passed, 0 failed"; exit 0; fi; echo "0 passed, 1 failed"; exit 1; }

# The server picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || verdict "Xvfb did not start: $(cat "$work/xvfb.err")" fail
export DISPLAY=:$(head -1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

HOME=$work CUPS_SERVER=/nonexistent "$exe" 2>"$work/err" &
pid=$!
win=$(timeout 20 xdotool search --sync --name '^Baseball Probability$' | head -1)
[ -n "$win" ] || verdict "no window: $(cat "$work/err")" fail
# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$class" ] && [ "$class" = "$wanted" ] || verdict "window class '$class', StartupWMClass '$wanted'" fail
icons=$(xprop -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sed 's/Icon (\(.*\) x \(.*\))/\1x\2/' | sort -n)
wanted_icons=$(for d in "$icon_dir"/*x*/apps/*.png; do d=${d#"$icon_dir"/}; d=${d%%/*}; [ "${d%x*}" -le 128 ] && echo "$d"; done | sort -n)
[ -n "$wanted_icons" ] && [ "$icons" = "$wanted_icons" ] ||
  verdict "window icons $(echo $icons), not $(echo $wanted_icons)" fail
verdict "window class $class, icons $(echo $icons)" pass
