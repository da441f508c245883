#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into a scratch folder, unpacks it and checks its
# files and metadata.
set -u
build_dir=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "0 passed, 1 failed"; exit 1; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no .deb was made"; exit 1; }
[ "$(basename "$deb")" = karvolt_1.0.0_amd64.deb ] || fail "file name $(basename "$deb")"

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/karvolt usr/share/applications/org.karvolt.Karvolt.desktop \
         usr/share/icons/hicolor/32x32/apps/karvolt.png \
         usr/share/metainfo/org.karvolt.Karvolt.metainfo.xml; do
  [ -s "$work/root/$f" ] || fail "missing $f"
done
[ -x "$work/root/usr/bin/karvolt" ] || fail "karvolt is not executable"
readelf -d "$work/root/usr/bin/karvolt" | grep -qE 'RPATH|RUNPATH' && fail "karvolt carries a run path"

[ "$(dpkg-deb -f "$deb" Package)" = karvolt ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0 ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6printsupport6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done

identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/32x32/apps/karvolt.png" 2>/dev/null |
  grep -qx 32x32 || fail "icon is not 32 x 32"
desktop-file-validate "$work/root/usr/share/applications/org.karvolt.Karvolt.desktop" ||
  fail "desktop entry"
grep -qx 'Exec=karvolt' "$work/root/usr/share/applications/org.karvolt.Karvolt.desktop" ||
  fail "Exec line"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.karvolt.Karvolt.metainfo.xml" \
  >"$work/as.log" 2>&1 || { cat "$work/as.log"; fail "AppStream metadata"; }
grep -q '<release version="1.0.0"' "$work/root/usr/share/metainfo/org.karvolt.Karvolt.metainfo.xml" ||
  fail "AppStream release"

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
