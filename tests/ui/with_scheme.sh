#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under one colour scheme, in a home and configuration
# folder of its own (removed afterwards), so that no user's settings leak in:
#   light          Qt's own Fusion palette, no platform theme
#   fusion-darker  Fusion with qt6ct's "darker" palette
#   adwaita, adwaita-dark, highcontrast
#                  GTK's themes through Qt's gtk3 platform theme (Qt 6.4's
#                  HighContrast draws what light Fusion draws)
#   hc-black-on-white, hc-white-on-black, hc-yellow-on-black
#                  Fusion with a high-contrast qt6ct colour scheme of this
#                  script's own, written into that folder
# Usage: with_scheme.sh SCHEME command...
set -u
# A qt6ct colour scheme (QPalette's roles in their order: WindowText,
# Button, Light, Midlight, Dark, Mid, Text, BrightText, ButtonText, Base,
# Window, Shadow, Highlight, HighlightedText, Link, LinkVisited,
# AlternateBase, NoRole, ToolTipBase, ToolTipText, PlaceholderText), the
# same in every colour group, and a qt6ct configuration that uses it.
# Usage: qt6ct_scheme NAME COLOUR...
qt6ct_scheme() {
  local name=$1
  shift
  local colours
  colours=$(printf '#ff%s, ' "$@")
  colours=${colours%, }
  mkdir -p "$dir/config/qt6ct/colors"
  printf '[ColorScheme]\nactive_colors=%s\ndisabled_colors=%s\ninactive_colors=%s\n' \
    "$colours" "$colours" "$colours" >"$dir/config/qt6ct/colors/$name.conf"
  printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n' \
    "$dir/config/qt6ct/colors/$name.conf" >"$dir/config/qt6ct/qt6ct.conf"
  export QT_QPA_PLATFORMTHEME=qt6ct
}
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
  # As the high-contrast themes of desktops colour them: text, frames and
  # bevels in the text colour on one background everywhere, a highlight of
  # its own.
  hc-black-on-white)
    qt6ct_scheme "$scheme" 000000 ffffff ffffff ffffff 000000 000000 000000 ffffff 000000 \
      ffffff ffffff 000000 37006e ffffff 00009f 600000 ffffff ffffff ffffff 000000 600000 ;;
  hc-white-on-black)
    qt6ct_scheme "$scheme" ffffff 000000 ffffff ffffff ffffff ffffff ffffff 000000 ffffff \
      000000 000000 000000 1aebff 000000 ffff00 3ff23f 000000 000000 000000 ffffff 3ff23f ;;
  hc-yellow-on-black)
    qt6ct_scheme "$scheme" ffff00 000000 ffff00 ffff00 ffff00 ffff00 ffff00 ffffff ffff00 \
      000000 000000 000000 00ffff 000000 00ff00 00ff00 000000 000000 000000 ffff00 00ff00 ;;
  *) echo "with_scheme.sh: unknown scheme $scheme" >&2; exit 2 ;;
esac
"$@"
