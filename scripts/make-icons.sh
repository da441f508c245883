#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the installed hicolor PNG icons from the scalable one
# (ui/icons/hicolor/scalable/apps/org.karvolt.karvolt.svg). The PNGs are
# committed, so that building and packaging need no SVG renderer; run this
# after changing the picture (the package test fails while they differ).
# Needs librsvg2-bin. The window's own 32 x 32, 16-colour icon
# (ui/icons/karvolt.xpm, compiled into the program) is drawn by hand and
# left as it is.
set -euo pipefail
cd "$(dirname "$0")/../ui/icons"
name=org.karvolt.karvolt
svg=hicolor/scalable/apps/$name.svg
for size in 16 22 24 32 48 64 128 256; do
  dir=hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert --width "$size" --height "$size" --format png "$svg" --output "$dir/$name.png"
done
echo "wrote ui/icons/hicolor/*/apps/$name.png"
