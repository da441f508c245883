#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as make package does (preset "package": the
# program alone, hardened) in a build folder of its own, under a umask that
# keeps everything private, so that nothing of the build tree under test
# changes; unpacks it and checks it as lintian, a desktop, a software centre
# and a user reading what is installed see it.
# Usage: package_test.sh SOURCE_DIR VERSION (the version of project()).
set -u
source_dir=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A packager's umask must not reach the package's file modes.
umask 077
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
build=$work/build
{ cmake -S "$source_dir" -B "$build" --preset package &&
  cmake --build "$build" -j "$jobs" &&
  (cd "$build" && cpack -G DEB); } >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; echo "0 passed, 1 failed"; exit 1; }
umask 022
deb=$(ls "$build"/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no .deb was made"; exit 1; }
[ "$(basename "$deb")" = "karvolt_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"

# lintian as a distribution runs it: no error, no warning, no hardening note.
command -v lintian >/dev/null || fail "lintian is not installed"
lintian -I -E --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' >"$work/lintian.log"
if grep -qE '^[EW]: |hardening' "$work/lintian.log"; then
  cat "$work/lintian.log"; fail "lintian"
elif [ -s "$work/lintian.log" ]; then
  echo "lintian notes:"; cat "$work/lintian.log"
fi

root=$work/root
id=org.karvolt.karvolt
doc=usr/share/doc/karvolt
desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
copyright=$root/$doc/copyright
sizes=(16 22 24 32 48 64 128 256)
dpkg-deb -x "$deb" "$root"

# Exactly these files, with modes of their own whatever the umask above:
# what cmake --install puts in every install (but the licence text, which
# the copyright file stands for) and Debian's copyright file and changelog.
expected=(usr/bin/karvolt usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
  $doc/copyright $doc/changelog.gz $doc/reading-the-window.txt $doc/NEWS
  usr/share/man/man1/karvolt.1.gz
  usr/share/icons/hicolor/scalable/apps/$id.svg)
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$id.png"); done
# AppStream 1.0 and later warn that no homepage is named, which lintian
# turns into a failure: there the package overrides that (and only that).
appstream_major=$(appstreamcli --version 2>/dev/null | sed -n 's/^AppStream version: \([0-9]*\)\..*/\1/p')
[ "${appstream_major:-0}" -ge 1 ] && expected+=(usr/share/lintian/overrides/karvolt)
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed files differ (< expected, > in the package)"
odd_modes=$(dpkg-deb -c "$deb" | awk '
  $1 ~ /^d/ && $1 != "drwxr-xr-x" {print} $1 ~ /^-/ && $1 != "-rw-r--r--" && $6 != "./usr/bin/karvolt" {print}
  $6 == "./usr/bin/karvolt" && $1 != "-rwxr-xr-x" {print}')
[ -z "$odd_modes" ] || fail "modes: $odd_modes"

# The program: hardened (relro, bind-now, stack protector, fortified
# functions), without the compiler's notes, without a run path.
exe=$root/usr/bin/karvolt
readelf -lW "$exe" | grep -q GNU_RELRO || fail "no relro"
readelf -dW "$exe" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "not bound now"
readelf -dW "$exe" | grep -qE 'RPATH|RUNPATH' && fail "karvolt carries a run path"
readelf --dyn-syms -W "$exe" | grep -q __stack_chk_fail || fail "no stack protector"
readelf --dyn-syms -W "$exe" | grep -qE '__[a-z]+_chk@' || fail "no fortified function"
readelf -SW "$exe" | grep -qE ' \.comment ' && fail "a .comment section is left"

# Control fields.
[ "$(dpkg-deb -f "$deb" Package)" = karvolt ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6printsupport6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -f "$deb" Recommends | grep -q qt6-translations-l10n ||
  fail "Qt's translations are not recommended: $(dpkg-deb -f "$deb" Recommends)"
dpkg-deb -f "$deb" Recommends | grep -qw qt6-wayland ||
  fail "Qt's Wayland plugin is not recommended: $(dpkg-deb -f "$deb" Recommends)"
# Debian files calculators and other mathematics under math.
section=$(dpkg-deb -f "$deb" Section)
[ "$section" = math ] || fail "Debian section '$section', not math"
[ "$(dpkg-deb -f "$deb" Priority)" = optional ] || fail "priority $(dpkg-deb -f "$deb" Priority)"

# Icons: the scalable picture, and every hicolor size rendered from it as
# scripts/make-icons.sh does (a PNG left behind after the SVG changed fails).
# The window's own icon is the 32 x 32 PNG's pixels, as make-icons.sh writes
# them.
svg=$root/usr/share/icons/hicolor/scalable/apps/$id.svg
[ "$(file -b --mime-type "$svg")" = image/svg+xml ] || fail "scalable icon: $(file -b "$svg")"
for s in "${sizes[@]}"; do
  icon=$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png
  [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${s}x${s}" ] ||
    fail "icon $s x $s: $(identify "$icon" 2>&1)"
  rsvg-convert --width "$s" --height "$s" --format png "$svg" --output "$work/render.png"
  differ=$(compare -metric AE -fuzz 1% "$work/render.png" "$icon" null: 2>&1)
  [ "$differ" = 0 ] || fail "icon $s x $s differs from the SVG rendered in $differ pixels"
done
bash "$source_dir/scripts/make-icons.sh" --window-icon "$root/usr/share/icons/hicolor/32x32/apps/$id.png" |
  cmp -s - "$source_dir/ui/icons/window_icon.h" ||
  fail "the window's icon (ui/icons/window_icon.h) is not the installed 32 x 32 PNG: run scripts/make-icons.sh"

# Desktop entry: no error, warning or hint; its icon and window class.
desktop-file-validate "$desktop" >"$work/dfv.log" 2>&1
[ $? -eq 0 ] && [ ! -s "$work/dfv.log" ] || { cat "$work/dfv.log"; fail "desktop entry"; }
grep -qx 'Exec=karvolt' "$desktop" || fail "Exec line"
grep -qx "Icon=$id" "$desktop" || fail "Icon line"
# Qt names the X window class after the application name, first letter upper case.
grep -qx 'StartupWMClass=Karvolt' "$desktop" || fail "StartupWMClass line"

# AppStream: valid even when pedantic, on its own and with the desktop entry
# and icons beside it, with no note but the one each version cannot help
# giving: 0.16 (Debian 12) does not know AppStream 1.0's <developer> yet,
# and 1.0 (Debian 13) misses a homepage, which Karvolt does not have.
known_notes='^ *I: org\.karvolt\.karvolt:[0-9]+: unknown-tag developer$|^ *W: org\.karvolt\.karvolt:~: url-homepage-missing$'
appstream_check() {
  local what=$1 log=$2
  shift 2
  appstreamcli "$@" --pedantic --no-net --no-color >"$log" 2>&1
  local status=$? notes
  notes=$(grep -E '^ *[EWIP]: ' "$log")
  if [ -n "$notes" ]; then
    echo "$notes" | grep -vqE "$known_notes" && { cat "$log"; fail "$what"; }
  elif [ $status -ne 0 ] || ! grep -q 'Validation was successful\.$' "$log"; then
    cat "$log"; fail "$what"
  fi
}
appstream_check "AppStream metadata" "$work/as.log" validate "$metainfo"
appstream_check "AppStream tree" "$work/astree.log" validate-tree "$root"
grep -q '<developer id="org.karvolt">' "$metainfo" && grep -q '<name>The Karvolt developers</name>' "$metainfo" ||
  fail "AppStream developer"
grep -q '<developer_name>' "$metainfo" && fail "AppStream 1.0's lintian refuses <developer_name>"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "AppStream licence"
grep -q '<launchable type="desktop-id">org.karvolt.karvolt.desktop</launchable>' "$metainfo" ||
  fail "AppStream launchable"
grep -q '<binary>karvolt</binary>' "$metainfo" || fail "AppStream provides"
grep -q '<url type="bugtracker">' "$metainfo" && fail "AppStream names a bug tracker, and none exists"
# The documents are named by their folder and their names, which hold
# where a distribution compresses them (debhelper: NEWS.gz, and the guide
# too, as it is larger than 4 kB).
grep -q "in the folder /$doc, as$" "$metainfo" && grep -q "reading-the-window.txt (with .gz added" "$metainfo" ||
  fail "the AppStream description does not point at the installed guide"
grep -q "/$doc/" "$metainfo" && fail "the AppStream description names a document's own path"

# The changelog: Debian's form, its newest entry this version; each release
# of it has the same changes, word for word, as the AppStream release of
# the same version and date.
zcat "$root/$doc/changelog.gz" >"$work/changelog" || fail "changelog.gz"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)" = "$version" ] ||
  fail "changelog version: $(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)"
# Every entry's version (-S Version names the newest alone, even with --all).
versions=$(dpkg-parsechangelog -l "$work/changelog" --all --format rfc822 | sed -n 's/^Version: //p')
releases=$(echo "$versions" | wc -l)
[ "$(grep -c '<release version=' "$metainfo")" -eq "$releases" ] || fail "AppStream releases: not $releases"
for v in $versions; do
  date=$(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" --from "$v" --to "$v" -S Date)" +%F)
  grep -q "<release version=\"$v\" date=\"$date\">" "$metainfo" || fail "AppStream release $v of $date"
  dpkg-parsechangelog -l "$work/changelog" --from "$v" --to "$v" -S Changes |
    awk '/^ +\* /{if (t) print t; sub(/^ +\* /, ""); t = $0; next} /^    /{sub(/^ +/, ""); t = t " " $0}
         END {if (t) print t}' >"$work/debian-items"
  awk -v v="$v" '$0 ~ "<release version=\"" v "\"" {r = 1} r && /<\/release>/ {r = 0}
       r && /<li>/ {sub(/^ *<li>/, ""); sub(/<\/li>$/, ""); gsub(/&gt;/, ">"); gsub(/&lt;/, "<");
       gsub(/&amp;/, "\\&"); print}' "$metainfo" >"$work/appstream-items"
  [ -s "$work/debian-items" ] && diff "$work/debian-items" "$work/appstream-items" >/dev/null ||
    { diff "$work/debian-items" "$work/appstream-items"; fail "release $v: changelog and AppStream differ"; }
done

# The manual page: renders without a warning, of this version, with the
# sections a reader looks for, pointing at the guide.
zcat "$root/usr/share/man/man1/karvolt.1.gz" >"$work/karvolt.1" || fail "karvolt.1.gz"
groff -ww -z -man "$work/karvolt.1" >"$work/groff.log" 2>&1
[ ! -s "$work/groff.log" ] || { cat "$work/groff.log"; fail "groff warns on the manual page"; }
grep -q "^\.TH KARVOLT 1 .*\"Karvolt $version\"" "$work/karvolt.1" || fail "manual page title line"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT DIAGNOSTICS FILES; do
  grep -qx "\.SH \"\?$section\"\?" "$work/karvolt.1" || fail "manual page has no section $section"
done
for name in DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM CUPS_SERVER; do
  grep -q "$name" "$work/karvolt.1" || fail "manual page says nothing of $name"
done
# The documents by their folder and their names, which hold where a
# distribution compresses them; no path of a document itself.
grep -qx "\.I /$doc" "$work/karvolt.1" || fail "manual page does not name the documents' folder"
for name in 'reading\\-the\\-window.txt' NEWS; do
  grep -qx "\.I $name" "$work/karvolt.1" || fail "manual page does not name $name"
done
grep -q "/$doc/" "$work/karvolt.1" && fail "manual page names a document's own path: $(grep "/$doc/" "$work/karvolt.1")"
cmp -s "$source_dir/NEWS" "$root/$doc/NEWS" || fail "NEWS is not the source tree's"

# The guide: the README's section "Reading the window", whole, as plain
# text (without Markdown's emphasis marks).
guide=$root/$doc/reading-the-window.txt
sed -n '/^## Reading the window$/,/^## /p' "$source_dir/README.md" | sed '1d;$d' |
  sed 's/\*\*//g; s/\*\([a-z][a-z ]*\)\*/\1/g' | sed '/./,$!d' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$work/section"
tail -n +4 "$guide" | diff - "$work/section" >/dev/null ||
  fail "the guide is not the README's section: $(tail -n +4 "$guide" | diff - "$work/section" | head -5)"
grep -q '\*' "$guide" && fail "the guide keeps Markdown marks: $(grep '\*' "$guide" | head -2)"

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
