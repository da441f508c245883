#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Print jobs through a real CUPS server: a private cupsd whose configuration,
# spool, state, cache, printcap, logs and socket all live in a scratch folder
# of this run, with no TCP port at all, stopped by its process id at the end.
# Queues A, B and PDF: file devices inside the scratch folder, described by
# cups-pdf's printer description, so that a job runs the server's filters
# (KARVOLT_CUPS_PPD, the driver's name for lpadmin -m).
#
#   cups_print_test.sh TEST_BINARY [TEST_FUNCTION...]
#
# runs the given Qt Test functions against it with CUPS_SERVER set (and the
# server's process id in KARVOLT_CUPSD_PID, for a test that stalls it; its
# logs' folder in KARVOLT_CUPS_LOG; its own socket, where CUPS_SERVER names
# the delaying proxy, in KARVOLT_CUPS_DIRECT), then
# checks the one page the queue PDF received. Nothing is written outside the
# scratch folder (cups-pdf's own backend, which writes into the home folder,
# is not used). Exit 77 (skipped) where CUPS cannot run, and a failure
# instead under KARVOLT_MAINTAINER_MODE, where it was installed to run.
set -u
test_binary=$1
shift
# lpadmin is in the system's sbin, which a user's PATH may leave out.
export PATH=$PATH:/usr/sbin:/sbin

skip() {
  if [ -n "${KARVOLT_MAINTAINER_MODE:-}" ]; then echo "FAIL: $*"; exit 1; fi
  echo "SKIPPED: $*"; exit 77
}
cupsd=$(command -v cupsd) || skip "cupsd is not installed (package cups-daemon)"

work=$(mktemp -d)
cupsd_pid=
proxy_pid=
cleanup() {
  [ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null
  if [ -n "$cupsd_pid" ]; then
    # A test that stalls the server continues it; in case it could not.
    kill -CONT "$cupsd_pid" 2>/dev/null
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/{etc/ppd,etc/ssl,spool/tmp,cache,state/certs,log,out,tmp}
# The clients' temporary files (Qt's spool file, fetched PPDs) stay here too.
export TMPDIR=$work/tmp
# The filters run as the unprivileged user lp and need their way in.
chmod 0755 "$work" "$work/spool" && chmod 1777 "$work/spool/tmp" "$work/out"
sock=$work/cups.sock
cat >"$work/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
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
ServerKeychain $work/etc/ssl
Printcap $work/printcap
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
FileDevice Yes
SystemGroup root
CONF

"$cupsd" -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" \
  >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$sock
for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q 'is running' && break
  kill -0 "$cupsd_pid" 2>/dev/null || skip "cupsd did not start: $(cat "$work/log/cupsd.out")"
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q 'is running' || skip "cupsd does not answer on $sock"

# cups-pdf's printer description by the name the server's list of drivers
# gives it, wherever the distribution installs it (Debian:
# lsb/usr/cups-pdf/CUPS-PDF_opt.ppd, from /usr/share/ppd); and a
# description that offers duplex (cups-filters' Generic PDF), where one is
# installed, for the test that confirms duplex.
drivers=$(lpinfo -m 2>"$work/log/lpinfo.out") || skip "lpinfo -m failed: $(cat "$work/log/lpinfo.out")"
ppd=$(awk '$1 ~ /(^|\/)CUPS-PDF_opt\.ppd$/ {print $1; exit}' <<<"$drivers")
[ -n "$ppd" ] || skip "no CUPS-PDF_opt.ppd among the print system's drivers (package printer-driver-cups-pdf)"
export KARVOLT_CUPS_PPD=$ppd
KARVOLT_CUPS_DUPLEX_PPD=$(awk '$1 ~ /(^|\/)Generic-PDF_Printer-PDF\.ppd$/ {print $1; exit}' <<<"$drivers")
export KARVOLT_CUPS_DUPLEX_PPD

for q in A B; do
  lpadmin -p "$q" -E -v "file://$work/out/$q.ps" -m "$ppd" || { echo "lpadmin $q failed"; exit 1; }
done
lpadmin -p PDF -E -v "file://$work/out/PDF.ps" -m "$ppd" || { echo "lpadmin PDF failed"; exit 1; }
lpadmin -d A || exit 1

# With KARVOLT_SLOW_SERVER=1, the test talks to the server through a proxy
# that holds the requests that KARVOLT_SLOW_CONTROL names (delaying_proxy.py).
client_server=$sock
if [ -n "${KARVOLT_SLOW_SERVER:-}" ]; then
  command -v python3 >/dev/null || skip "python3 is not installed (the delaying proxy)"
  client_server=$work/slow.sock
  export KARVOLT_SLOW_CONTROL=$work/slow.conf
  : >"$KARVOLT_SLOW_CONTROL"
  python3 "$(dirname "$0")/delaying_proxy.py" "$client_server" "$sock" "$KARVOLT_SLOW_CONTROL" \
    >"$work/log/proxy.out" 2>&1 &
  proxy_pid=$!
  for _ in $(seq 50); do [ -S "$client_server" ] && break; sleep 0.1; done
  [ -S "$client_server" ] || { echo "the delaying proxy did not start"; cat "$work/log/proxy.out"; exit 1; }
fi

status=0
CUPS_SERVER=$client_server KARVOLT_CUPS_TEST=1 KARVOLT_CUPS_OUT=$work/out \
  KARVOLT_CUPS_LOG=$work/log KARVOLT_CUPS_DIRECT=$sock KARVOLT_CUPSD_PID=$cupsd_pid QT_QPA_PLATFORM=offscreen "$test_binary" "$@" || status=1
if [ -n "$proxy_pid" ]; then
  kill "$proxy_pid" 2>/dev/null
  wait "$proxy_pid" 2>/dev/null
  proxy_pid=
fi

# Every job done, then what the queue PDF received.
for _ in $(seq 300); do
  [ -z "$(lpstat -o 2>/dev/null)" ] && break
  sleep 0.1
done
[ -z "$(lpstat -o)" ] || { echo "jobs still queued:"; lpstat -o; exit 1; }
if lpstat -W completed -o PDF | grep -q .; then
  # The job as it left the print system's filters: PostScript for the
  # printer's description, one page.
  out=$work/out/PDF.ps
  [ -s "$out" ] || { echo "queue PDF wrote nothing"; cat "$work/log/error_log"; exit 1; }
  pages=$(grep -a -c '^%%Page:' "$out")
  echo "queue PDF received $pages page(s)"
  [ "$pages" = 1 ] || status=1
fi
exit $status
