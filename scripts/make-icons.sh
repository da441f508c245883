#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the installed hicolor PNG icons from the scalable one
# (ui/icons/hicolor/scalable/apps/org.karvolt.karvolt.svg), and writes the
# window's own icon (ui/icons/window_icon.h, compiled into the program) from
# the 32 x 32 PNG, so that the window shows exactly what the launcher shows
# at that size. All of them are committed, so that building and packaging
# need no SVG renderer; run this after changing the picture (the package
# test fails while they differ). Needs librsvg2-bin and imagemagick.
#   make-icons.sh                    writes every icon
#   make-icons.sh --window-icon PNG  prints the window icon's header for PNG
set -euo pipefail

# The PNG's pixels as C bytes, row by row: red, green, blue, alpha.
window_icon_header() {
  local png=$1
  [ "$(identify -format '%wx%h' "$png")" = 32x32 ] || { echo "$png is not 32 x 32" >&2; exit 1; }
  echo "// SPDX-License-Identifier: GPL-3.0-or-later"
  echo "// The window's icon, written by scripts/make-icons.sh from the 32 x 32 PNG"
  echo "// (hicolor/32x32/apps/org.karvolt.karvolt.png): 32 rows of 32 pixels, each"
  echo "// red, green, blue and alpha (not premultiplied). Read without an image"
  echo "// plugin or a PNG decoder at start-up."
  echo "#pragma once"
  echo
  echo "inline constexpr int kWindowIconSize = 32;"
  echo "inline constexpr unsigned char kWindowIconRgba[] = {"
  convert "$png" -depth 8 rgba:- | od -An -v -tx1 -w16 | sed 's/ \([0-9a-f][0-9a-f]\)/0x\1,/g; s/^/    /; s/,/, /g; s/, $/,/'
  echo "};"
}

if [ "${1:-}" = --window-icon ]; then
  window_icon_header "$2"
  exit 0
fi

cd "$(dirname "$0")/../ui/icons"
name=org.karvolt.karvolt
svg=hicolor/scalable/apps/$name.svg
for size in 16 22 24 32 48 64 128 256; do
  dir=hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert --width "$size" --height "$size" --format png "$svg" --output "$dir/$name.png"
done
window_icon_header hicolor/32x32/apps/$name.png >window_icon.h
echo "wrote ui/icons/hicolor/*/apps/$name.png and ui/icons/window_icon.h"
