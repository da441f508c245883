#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under one colour scheme, in a home and configuration
# folder of its own (removed afterwards), so that no user's settings leak in:
#   light          Qt's own Fusion palette, no platform theme
#   fusion-darker  Fusion with qt6ct's "darker" palette
#   adwaita, adwaita-dark, highcontrast
#                  GTK's themes through Qt's gtk3 platform theme
# Usage: with_scheme.sh SCHEME command...
set -u
scheme=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/config" "$dir/data" "$dir/cache" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data XDG_CACHE_HOME=$dir/cache \
  XDG_RUNTIME_DIR=$dir/runtime GSETTINGS_BACKEND=memory KARVOLT_SCHEME=$scheme
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE GTK_THEME
case $scheme in
  light) ;;
  fusion-darker)
    mkdir -p "$dir/config/qt6ct"
    printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
      >"$dir/config/qt6ct/qt6ct.conf"
    export QT_QPA_PLATFORMTHEME=qt6ct ;;
  adwaita) export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita ;;
  adwaita-dark) export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark ;;
  highcontrast) export QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=HighContrast ;;
  *) echo "with_scheme.sh: unknown scheme $scheme" >&2; exit 2 ;;
esac
"$@"
