#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts karvolt on a Wayland compositor (with_weston.sh starts one) and
# reads, from the client's side of the protocol (WAYLAND_DEBUG), the
# application id its window gives the compositor: it must be the desktop
# entry's name, by which a Wayland desktop (GNOME's, KDE's) finds the
# entry's name and icon for the window. Both where Wayland is asked for and
# where a Wayland session leaves the choice to Qt (XDG_SESSION_TYPE=wayland,
# an X display named that does not answer, as XWayland is where it is off):
# a native window either way, with nothing on stderr.
# Usage: wayland_app_id_test.sh KARVOLT DESKTOP_ENTRY
set -u
exe=$1
wanted=$(basename "$2" .desktop)
: "${WAYLAND_DISPLAY:?a Wayland compositor}"
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
passed=0
failed=0

n=$((RANDOM % 20000 + 40000))
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
# name | environment on top of the compositor's, without QT_QPA_PLATFORM and DISPLAY
cases=(
  "Wayland asked for|QT_QPA_PLATFORM=wayland"
  "a Wayland session, no XWayland|XDG_SESSION_TYPE=wayland"
  "a Wayland session, its X display not answering|XDG_SESSION_TYPE=wayland DISPLAY=:$n"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name vars <<<"$row"
  read -r -a vars <<<"$vars"
  # libwayland writes a message of its log in several pieces, and the
  # window's two threads write theirs at once: Qt's own messages are told
  # from the log's by a mark of their own, wherever on a line they land.
  env -u QT_QPA_PLATFORM -u DISPLAY -u XDG_CURRENT_DESKTOP HOME="$work" CUPS_SERVER=/nonexistent \
    QT_MESSAGE_PATTERN="qt-message: %{if-category}%{category}: %{endif}%{message}" \
    WAYLAND_DEBUG=client "${vars[@]}" "$exe" >"$work/out" 2>"$work/err" </dev/null &
  pid=$!
  for _ in $(seq 200); do
    grep -q 'xdg_toplevel[@#][0-9]*\.set_app_id' "$work/err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  app_id=$(sed -n 's/.*xdg_toplevel[@#][0-9]*\.set_app_id("\(.*\)")$/\1/p' "$work/err" | head -1)
  # Qt's messages and the program's own lines.
  other=$(grep -E 'qt-message: |karvolt:' "$work/err")
  if [ "$app_id" = "$wanted" ] && [ -z "$other" ] && [ ! -s "$work/out" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL ($name): application id '$app_id', not '$wanted'; messages:"
    echo "$other"
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
