#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that Karvolt needs.
#   install-deps.sh run    to build and start the program (make run)
#   install-deps.sh package  the same, and what packing the .deb needs (make package)
#   install-deps.sh test   the run list, and everything the tests, the
#                          benchmarks and the fuzzer use (make test)
#   install-deps.sh --list run|package|test   prints the list and installs nothing
# Idempotent: prints nothing and touches nothing when every package is present.
set -euo pipefail

# Compiler, CMake, Qt 6 (Widgets, PrintSupport; qt6-base-dev brings the X11
# platform plugin), and the font the window's layout is measured in. The
# print layer hands its jobs to CUPS itself (held, then released or
# cancelled), through libcups's own headers, which libcups2-dev brings; the
# library itself loads with the first print. libxkbcommon-dev only keeps
# Qt's CMake files from reporting a missing XKB. qt6-wayland: Qt's Wayland platform
# plugin, without which a Wayland session (GNOME's, KDE's) runs the window through
# XWayland with a warning line, or not at all where XWayland is off.
run_packages=(
  build-essential cmake
  qt6-base-dev libcups2-dev libxkbcommon-dev
  qt6-wayland
  fonts-dejavu-core
)
# dpkg-buildflags (dpkg-dev) gives the package build its hardening flags;
# CPack's dpkg-shlibdeps (dpkg-dev) and file read the program's shared
# libraries for the package's Depends; appstreamcli (appstream) tells
# whether the release's AppStream warns of the missing homepage, which the
# package then overrides for lintian (packaging/CMakeLists.txt).
package_packages=(dpkg-dev file appstream)
# GoogleTest and Google Benchmark; Xvfb, xdotool, xprop (x11-utils) and
# AT-SPI for the window tests; ImageMagick for screenshots and the icon check;
# poppler-utils to read the printed PDFs back; a CUPS server, cups-pdf's
# printer description and the lpadmin tools (cups-client) for the print test,
# which runs a private cupsd of its own; stress-ng for the long print stress
# run, which loads every core while a slow server's jobs are given up; clang
# with its libFuzzer runtime (libclang-rt-dev) for the fuzzer and
# clang-format for the format check, by the unversioned names that stand for
# the release's own version (14 on Debian 12, 19 on Debian 13), so that one
# list serves both; for the
# package test, which builds the .deb as make package does: dpkg-dev and file (as above), lintian to
# check the .deb as a distribution does, groff-base to check that the
# manual page renders without a warning, librsvg2-bin to render the
# scalable icon and compare the committed PNGs with it (make-icons.sh
# renders them with it too), appstream and desktop-file-utils to validate
# the metadata and the desktop entry; Debian's Qt translations
# (qt6-translations-l10n) and the locale sources that localedef builds
# de_DE, fr_FR and is_IS from (locales) for the test of Qt's dialogs in
# the desktop's language; Qt's gtk3 platform theme (GTK's
# Adwaita, Adwaita dark and HighContrast) and qt6ct (Fusion with a dark
# palette) for the colour scheme tests, which start the window under each.
# weston, whose headless backend is the Wayland compositor the window's
# Wayland tests start and stop themselves.
# mkfs.vfat (dosfstools), mkfs.exfat (exfatprogs) and their FUSE drivers
# (fusefat, exfat-fuse) make and mount the USB-stick images that the
# report file is written to where the kernel has neither filesystem.
test_packages=(
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils dbus at-spi2-core python3-pyatspi
  weston
  qt6-gtk-platformtheme qt6ct
  imagemagick poppler-utils
  cups cups-client printer-driver-cups-pdf stress-ng
  clang libclang-rt-dev clang-format
  dpkg-dev file lintian groff-base librsvg2-bin appstream desktop-file-utils
  qt6-translations-l10n locales
  dosfstools exfatprogs fusefat exfat-fuse
)

list_only=false
if [ "${1:-}" = --list ]; then list_only=true; shift; fi
case ${1:-} in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [--list] run|package|test" >&2; exit 2 ;;
esac
if $list_only; then echo "${packages[*]}"; exit 0; fi

installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" = installed ]; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
had_cups_server=false
installed cups-daemon && had_cups_server=true

export DEBIAN_FRONTEND=noninteractive
# apt and dpkg say a lot while things go well and the cause of a failure
# somewhere in the middle of it (a maintainer script, a full disk), above
# apt's last line: kept aside, and shown whole where apt fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run_apt() {
  "${sudo[@]}" apt-get "$@" >"$log" 2>&1 && return
  local status=$?
  { echo "install-deps: apt-get $1 failed with status $status; what apt and dpkg said:"
    cat "$log"; } >&2
  exit "$status"
}
run_apt update -qq
run_apt install -y -qq --no-install-recommends "${missing[@]}"

# Debian's cups-daemon enables the system's print service and starts it. The
# print test needs only the program files, so a machine that had no CUPS
# server before gets none running, or starting at boot, from this install.
if ! $had_cups_server && installed cups-daemon; then
  stopped=false
  if [ -d /run/systemd/system ]; then
    units=(cups.service cups.socket cups.path)
    if systemctl is-active --quiet "${units[@]}" || systemctl is-enabled --quiet "${units[@]}"; then
      "${sudo[@]}" systemctl disable --now --quiet "${units[@]}" && stopped=true
    fi
  elif compgen -G '/etc/rc[2-5].d/S*cups' >/dev/null; then
    "${sudo[@]}" invoke-rc.d cups stop >/dev/null 2>&1 || true
    "${sudo[@]}" update-rc.d cups disable >/dev/null 2>&1 && stopped=true
  fi
  if $stopped; then
    echo "install-deps: stopped and disabled the CUPS service that installing cups-daemon set up (the print test runs a private cupsd; 'systemctl enable --now cups' turns it on)"
  fi
fi
