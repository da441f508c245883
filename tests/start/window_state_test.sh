#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts karvolt on the X server of with_xvfb.sh and reads how its window
# opens, as a window manager would: in the normal state (neither minimised,
# maximised nor full screen: no such _NET_WM_STATE, no iconic WM_HINTS) and
# at its own width, 7416 twips (494 pixels at 96 dpi).
# Usage: with_xvfb.sh window_state_test.sh KARVOLT
set -u
exe=$1
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
verdict() { echo "$1"; if [ "$2" = pass ]; then echo "1 passed, 0 failed"; exit 0; fi; echo "0 passed, 1 failed"; exit 1; }

HOME=$work CUPS_SERVER=/nonexistent "$exe" 2>"$work/err" &
pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Baseball Probability$' | head -1)
[ -n "$win" ] || verdict "no window: $(cat "$work/err")" fail
state=$(xprop -id "$win" _NET_WM_STATE WM_HINTS)
case $state in
  *_NET_WM_STATE_MAXIMIZED* | *_NET_WM_STATE_FULLSCREEN* | *_NET_WM_STATE_HIDDEN* | *Iconic*)
    verdict "the window opens in another state: $state" fail ;;
esac
width=$(xwininfo -id "$win" | sed -n 's/^ *Width: //p')
[ "$width" = 494 ] || verdict "the window opens $width pixels wide, not 494" fail
verdict "the window opens in the normal state, 494 pixels wide" pass
