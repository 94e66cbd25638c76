#!/usr/bin/env bash
# with-atspi.sh PROGRAM [ARGS...]: runs a test on a desktop a screen reader reads: an X display of its own (Xvfb at
# the first free number), a D-Bus session of its own in which the accessibility bus starts, Qt's bridge to it on.
# Exits 77 (skipped) when any of them cannot be had here.
set -euo pipefail
skip() { echo "with-atspi: $1: skipped"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
[[ -x /usr/libexec/at-spi-bus-launcher ]] || skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp 2>/dev/null; }
xvfb=$XVFB_PID
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r -t 60 display <&"${XVFB[0]}" || skip "Xvfb did not start"

status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  dbus-run-session -- "$@" || status=$?
exit $status
