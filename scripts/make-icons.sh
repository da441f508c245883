#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Redraws the installed hicolor icons from the window's 32 x 32 picture
# (ui/icons/karvolt.xpm, which the program compiles in). The PNGs are
# committed, so that building and packaging need no ImageMagick; run this
# after changing the picture. Needs imagemagick.
set -euo pipefail
cd "$(dirname "$0")/../ui/icons"
src=karvolt.xpm
name=org.karvolt.karvolt
for size in 16 22 24 32 48 64 128 256; do
  dir=hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  case $size in
    32) args=() ;;                                             # the window icon itself
    16) args=(-filter box -resize 16x16) ;;                    # each 2 x 2 block averaged
    22 | 24) args=(-filter lanczos -resize "${size}x${size}") ;;
    48) args=(-filter point -resize 300% -filter box -resize 48x48) ;;
    *) args=(-filter point -resize "$((size * 100 / 32))%") ;; # whole pixels, kept sharp
  esac
  # -strip and a fixed date keep the files the same from run to run.
  convert "$src" "${args[@]}" -strip -define png:exclude-chunks=date,time "PNG32:$dir/$name.png"
done
echo "wrote ui/icons/hicolor/*/apps/$name.png"
