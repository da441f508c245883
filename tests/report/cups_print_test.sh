#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One report printed from the window (Ctrl+P) through a real CUPS server with
# the cups-pdf printer. The server runs on a private configuration, spool and
# socket in a scratch folder and is stopped by its process id at the end, so
# the machine's own CUPS is left alone. Exit 77 (skipped) where CUPS cannot run.
set -u
test_binary=$1

skip() { echo "SKIPPED: $*"; exit 77; }
[ -x /usr/sbin/cupsd ] || skip "cupsd is not installed"
[ -e /usr/lib/cups/backend/cups-pdf ] || skip "printer-driver-cups-pdf is not installed"
ppd=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd

work=$(mktemp -d)
cupsd_pid=
cleanup() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/{etc/ppd,spool/tmp,cache,state,log}
# The filters run as the unprivileged user lp and need their way in.
chmod 0755 "$work" "$work/spool" && chmod 1777 "$work/spool/tmp"
sock=$work/cups.sock
cat >"$work/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
SystemGroup root
CONF

/usr/sbin/cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" \
  >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$sock
for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q 'is running' && break
  kill -0 "$cupsd_pid" 2>/dev/null || skip "cupsd did not start: $(cat "$work/log/cupsd.out")"
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q 'is running' || skip "cupsd does not answer on $sock"

lpadmin -p PDF -E -v cups-pdf:/ -m "$ppd" || { echo "lpadmin failed"; exit 1; }
lpadmin -d PDF || exit 1

# cups-pdf writes into the PDF folder of the job owner's home directory.
out_dir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
mkdir -p "$out_dir"
before=$(ls -1 "$out_dir" 2>/dev/null | sort)

KARVOLT_CUPS_TEST=1 QT_QPA_PLATFORM=offscreen "$test_binary" printThroughCups || exit 1

for _ in $(seq 300); do
  [ -z "$(lpstat -o 2>/dev/null)" ] && break
  sleep 0.1
done
[ -z "$(lpstat -o)" ] || { echo "the job is still queued"; lpstat -o; exit 1; }

new=
for _ in $(seq 100); do
  new=$(comm -13 <(echo "$before") <(ls -1 "$out_dir" | sort) | grep '\.pdf$' | head -1)
  [ -n "$new" ] && [ -s "$out_dir/$new" ] && break
  sleep 0.1
done
[ -n "$new" ] || { echo "no PDF appeared in $out_dir"; cat "$work/log/error_log"; exit 1; }
pages=$(pdfinfo "$out_dir/$new" | awk '/^Pages:/ {print $2}')
rm -f "$out_dir/$new"
echo "cups-pdf wrote $new with $pages page(s)"
[ "$pages" = 1 ] || exit 1

# A queue that refuses jobs: the window must say so.
cupsreject PDF || exit 1
KARVOLT_CUPS_TEST=1 KARVOLT_CUPS_REFUSES=1 QT_QPA_PLATFORM=offscreen "$test_binary" printThroughCups ||
  exit 1
echo "1 passed, 0 failed"
