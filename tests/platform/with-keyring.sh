#!/usr/bin/env bash
# with-keyring.sh PROGRAM [ARGS...]: runs a test as on a desktop with a keyring: in a D-Bus session of its own, with
# gnome-keyring serving the Secret Service, its login keyring (in the test's HOME) unlocked. Ends the keyring after.
set -euo pipefail
exec dbus-run-session -- bash -c '
  set -euo pipefail
  printf test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  trap "kill $keyring 2>/dev/null || true" EXIT
  for _ in $(seq 200); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.05
  done
  "$@"
' with-keyring "$@"
