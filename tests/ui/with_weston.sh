#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a private headless Wayland compositor (weston's headless
# backend), stopped afterwards; the Wayland counterpart of with_xvfb.sh.
# The compositor's socket lies in a runtime folder of its own (mode 0700, as
# libwayland wants it), so that runs side by side never share one; the
# command finds it through WAYLAND_DISPLAY and XDG_RUNTIME_DIR, with
# QT_QPA_PLATFORM=wayland and no DISPLAY, so that nothing falls back to X.
# WESTON_SCREEN sets the output's size (default 1024x768). WESTON_DEBUG=1
# starts it with --debug and the pixman renderer, which let
# weston-screenshooter take a shot (the default renderer draws nothing).
# Headless weston has no seat: no keyboard or pointer reaches a window
# through it, and no window is ever activated by it.
set -u
dir=$(mktemp -d)
mkdir -m 700 "$dir/run"
weston_pid=
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
size=${WESTON_SCREEN:-1024x768}
debug=()
[ "${WESTON_DEBUG:-}" = 1 ] && debug=(--debug --use-pixman)
# Without --idle-time=0 weston stops repainting after 300 s of no input.
XDG_RUNTIME_DIR="$dir/run" weston --backend=headless-backend.so --socket=karvolt-test \
  --idle-time=0 --width="${size%x*}" --height="${size#*x}" --no-config "${debug[@]}" \
  --log="$dir/weston.log" </dev/null >/dev/null 2>&1 &
weston_pid=$!
# The socket appears once weston has loaded its shell and takes clients; a
# client that comes earlier finds none.
for _ in $(seq 200); do
  [ -S "$dir/run/karvolt-test" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -S "$dir/run/karvolt-test" ]; then
  echo "weston did not start:"
  cat "$dir/weston.log" 2>/dev/null
  exit 1
fi
# Qt 6.4's Wayland text-input context, taken where the compositor offers
# text input as weston does, reads the seat's input device on every key a
# text box gets and crashes where there is none: without a seat the keys a
# test sends go without an input method.
export XDG_RUNTIME_DIR="$dir/run" WAYLAND_DISPLAY=karvolt-test QT_QPA_PLATFORM=wayland \
  QT_IM_MODULE=none
unset DISPLAY
"$@"
