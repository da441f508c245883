#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# docs/screenshot.png: the window after Help > Test, under Xvfb at scale 1.
# With "dark": docs/screenshot-dark.png, the same under GTK's Adwaita dark
# scheme, then with 1 game ahead entered (its field marked in error, the
# results still shown).
# Usage: scripts/screenshot.sh [path/to/karvolt] [dark]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/default/ui/karvolt}
scheme=${2:-}
case $scheme in
  '') out=docs/screenshot.png; run=() ;;
  dark) out=docs/screenshot-dark.png; run=(bash tests/ui/with_scheme.sh adwaita-dark) ;;
  *) echo "usage: $0 [path/to/karvolt] [dark]" >&2; exit 2 ;;
esac
bash tests/ui/with_xvfb.sh dbus-run-session -- "${run[@]}" bash -c '
  QT_SCALE_FACTOR=1 "$0" & pid=$!
  win=$(xdotool search --sync --name "Baseball Probability" | head -1)
  xdotool windowfocus --sync "$win"
  sleep 0.3
  xdotool key alt+h; sleep 0.2; xdotool key t; sleep 0.4
  if [ "$2" = dark ]; then
    xdotool key Tab Tab Tab ctrl+a; xdotool type 1; xdotool key Return; sleep 0.4
  fi
  import -window "$win" "$1"
  kill $pid' "$(realpath "$exe")" "$out" "$scheme"
echo "wrote $out"
