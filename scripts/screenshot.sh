#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# docs/screenshot.png: the window after Help > Test, under Xvfb at scale 1.
# Usage: scripts/screenshot.sh [path/to/karvolt]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/default/ui/karvolt}
bash tests/ui/with_xvfb.sh bash -c '
  QT_SCALE_FACTOR=1 "$0" & pid=$!
  win=$(xdotool search --sync --name "Baseball Probability" | head -1)
  xdotool windowfocus --sync "$win"
  sleep 0.3
  xdotool key alt+h; sleep 0.2; xdotool key t; sleep 0.4
  import -window "$win" docs/screenshot.png
  kill $pid' "$exe"
echo "wrote docs/screenshot.png"
