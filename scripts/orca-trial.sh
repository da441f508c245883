#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program under the Orca screen reader, headless, and prints what
# Orca spoke, step by step: a check by hand of what a blind user hears, for
# a change of what the window tells a screen reader. The suite's own tests
# (accessibility_on_x, blackbox_atspi_test) listen to the same AT-SPI events
# without Orca. Orca speaks into its debug log only (no speech server); the
# steps are keys from xdotool on a private Xvfb and D-Bus session, and Orca's
# settings live in a temporary home. Needs orca, xvfb, xdotool, at-spi2-core
# and dbus-daemon.
#   orca-trial.sh [KARVOLT [OUTDIR]]   default build/default/ui/karvolt; the
#                                      log stays in OUTDIR where one is given
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
karvolt=$(realpath "${1:-$here/build/default/ui/karvolt}")
for tool in orca Xvfb xdotool dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "orca-trial.sh: needs $tool" >&2; exit 1; }
done

if [ "${KARVOLT_ORCA_TRIAL_INSIDE:-}" != 1 ]; then
  out=${2:-}
  keep=1
  [ -n "$out" ] || { out=$(mktemp -d); keep=0; }
  mkdir -p "$out"
  KARVOLT_ORCA_TRIAL_INSIDE=1 timeout 300 bash "$here/tests/ui/with_xvfb.sh" \
    dbus-run-session -- bash "$0" "$karvolt" "$out" >"$out/trial.out" 2>&1 || true
  # Orca's spoken lines and the steps, in the order of their times.
  grep -h "SPEECH OUTPUT\|=== STEP" "$out/orca.log" "$out/steps.log" | sort |
    sed "s/{'established': False}//; s/^[0-9:.]* - //"
  [ "$keep" = 1 ] || rm -rf "$out"
  exit 0
fi

out=$2
mkdir -p "$out/home" "$out/prefs"
export HOME=$out/home XDG_CONFIG_HOME=$out/home/.config XDG_DATA_HOME=$out/home/.local/share
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >/dev/null
orca --replace -u "$out/prefs" --debug-file="$out/orca.log" >"$out/orca.out" 2>&1 &
orca_pid=$!
# Orca first, as on a desktop; it says "Screen reader on." once it listens.
for _ in $(seq 100); do
  grep -q "Screen reader on" "$out/orca.log" 2>/dev/null && break
  sleep 0.1
done
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 CUPS_SERVER=/nonexistent LC_ALL=en_US.UTF-8 "$karvolt" &
app_pid=$!
trap 'kill $app_pid $orca_pid 2>/dev/null; wait 2>/dev/null' EXIT
window=$(timeout 20 xdotool search --sync --name "Baseball Probability" | head -n 1)
xdotool windowfocus --sync "$window"
sleep 2
# Each step leaves Orca time to speak (its log has the times).
step() { echo "$(date +%H:%M:%S.%N) - === STEP: $*" >>"$out/steps.log"; }
k() { xdotool key --delay 150 "$@"; sleep 1.5; }
t() { xdotool type --delay 150 "$1"; sleep 1; }
step "Help > Test (Alt+H, T)"; k alt+h t
step "Enter in txtGL1"; k Return
step "Tab Tab to txtGE, Ctrl+A, 9, Enter (games each other above games left)"
k Tab Tab; k ctrl+a; t 9; k Return
step "Enter again in txtGE (the mark stands)"; k Return
step "Ctrl+A, 2, Enter in txtGE (mended)"; k ctrl+a; t 2; k Return
step "Tab to txtGA, Ctrl+A, 1, Enter (a lead of the wrong parity)"
k Tab; k ctrl+a; t 1; k Return
step "Tab x4 to Check Input, Space (the mark stands)"; k Tab Tab Tab Tab; k space
step "Tab to Update Output, Space"; k Tab; k space
step "Tab Tab to txtGL1, 512, Tab, 512, Tab, 0, Enter (an engine failure: 1024 games)"
k Tab Tab; k ctrl+a; t 512; k Tab; k ctrl+a; t 512; k Tab; k ctrl+a; t 0; k Return; sleep 1
step "Enter closes the message box"; k Return
step "end"
sleep 2
