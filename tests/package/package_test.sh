#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into a scratch folder, unpacks it and checks its
# files and metadata as a desktop and a software centre read them.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR VERSION (the version of project()).
set -u
build_dir=$1
source_dir=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "0 passed, 1 failed"; exit 1; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no .deb was made"; exit 1; }
[ "$(basename "$deb")" = "karvolt_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"

root=$work/root
id=org.karvolt.karvolt
desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
copyright=$root/usr/share/doc/karvolt/copyright
sizes=(16 22 24 32 48 64 128 256)
dpkg-deb -x "$deb" "$root"
for f in usr/bin/karvolt "${desktop#"$root"/}" "${metainfo#"$root"/}" "${copyright#"$root"/}"; do
  [ -s "$root/$f" ] || fail "missing $f"
done
[ -x "$root/usr/bin/karvolt" ] || fail "karvolt is not executable"
readelf -d "$root/usr/bin/karvolt" | grep -qE 'RPATH|RUNPATH' && fail "karvolt carries a run path"

# Control fields.
[ "$(dpkg-deb -f "$deb" Package)" = karvolt ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6printsupport6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
section=$(dpkg-deb -f "$deb" Section)
# The Debian section that goes with each main menu category the entry may name.
declare -A section_of=([Utility]=utils [Education]=education [Game]=games [Office]=misc)
category=$(sed -n 's/^Categories=\([^;]*\);.*/\1/p' "$desktop")
[ -n "$category" ] && [ "${section_of[$category]:-}" = "$section" ] ||
  fail "Debian section '$section' does not go with the menu category '$category'"

# Icons: every hicolor size, named after the application id, the 32 x 32 one
# the very picture of the window's icon.
for s in "${sizes[@]}"; do
  icon=$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png
  [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${s}x${s}" ] ||
    fail "icon $s x $s: $(identify "$icon" 2>&1)"
done
[ "$(find "$root/usr/share/icons" -type f | wc -l)" -eq ${#sizes[@]} ] ||
  fail "other icons: $(find "$root/usr/share/icons" -type f)"
differ=$(compare -metric AE "$source_dir/ui/icons/karvolt.xpm" \
  "$root/usr/share/icons/hicolor/32x32/apps/$id.png" null: 2>&1)
[ "$differ" = 0 ] || fail "the 32 x 32 icon differs from the window's icon in $differ pixels"

# Desktop entry: no error, warning or hint; its icon and window class.
desktop-file-validate "$desktop" >"$work/dfv.log" 2>&1
[ $? -eq 0 ] && [ ! -s "$work/dfv.log" ] || { cat "$work/dfv.log"; fail "desktop entry"; }
grep -qx 'Exec=karvolt' "$desktop" || fail "Exec line"
grep -qx "Icon=$id" "$desktop" || fail "Icon line"
# Qt names the X window class after the application name, first letter upper case.
grep -qx 'StartupWMClass=Karvolt' "$desktop" || fail "StartupWMClass line"

# AppStream: valid with no note even when pedantic, on its own and with the
# desktop entry and icons beside it.
appstreamcli validate --pedantic --no-net --no-color "$metainfo" >"$work/as.log" 2>&1
grep -q 'Validation was successful\.$' "$work/as.log" || { cat "$work/as.log"; fail "AppStream metadata"; }
appstreamcli validate-tree --pedantic --no-net --no-color "$root" >"$work/astree.log" 2>&1
grep -q 'Validation was successful\.$' "$work/astree.log" || { cat "$work/astree.log"; fail "AppStream tree"; }
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "$metainfo" ||
  fail "AppStream release $version with its date"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "AppStream licence"

# Licence: the GPL text in the source tree, and a Debian machine-readable
# copyright file that names the same licence and points at Debian's copy.
cmp -s "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL, version 3"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright file format line"
awk '/^Files: \*$/ {f = 1} f && /^License:/ {print $2; exit}' "$copyright" | grep -qx 'GPL-3+' ||
  fail "copyright: the files are not under GPL-3+"
grep -qx 'License: GPL-3+' "$copyright" && grep -q '/usr/share/common-licenses/GPL-3' "$copyright" ||
  fail "copyright: no GPL-3+ licence paragraph"

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
