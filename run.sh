#!/usr/bin/env bash
# The run command: builds, starts kelo-service with demo data on 127.0.0.1 (a free port), points the client at
# it and starts the client; the service stops when the client ends. Without a display it runs the guided tour
# offscreen instead and leaves a picture of each step in build/tour/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target kelo-service

bin=build/bin
if [[ ! -x $bin/kelo-service ]]; then
  echo "run.sh: the service (build/bin/kelo-service) is not built, and the client needs it." >&2
  exit 1
fi

# The demo publisher's key pair; the client is built with its public key, as a published client carries its
# publisher's.
demo=build/demo
mkdir -p "$demo"
[[ -f $demo/kelo.pub && -f $demo/kelo.key ]] || "$bin/kelo-service" keygen --dir "$demo" >/dev/null
key=$(sed -n 2p "$demo/kelo.pub")
cmake -S . -B build -DKELO_UPDATE_KEY="$key" >/dev/null
# Only what this run starts: the tests and benchmarks are ./test.sh's.
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  programs=(kelo-client MsgDlg update kelo)
else
  programs=(kelo-tour)
fi
cmake --build build -j2 --target "${programs[@]}"
log=$demo/service.log
db=$demo/kelo.db
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  # The tour charges numbers and adds a favourite: it starts from fresh demo data of its own each time, and
  # leaves the newcomer's demo account alone.
  db=$demo/tour.db
  rm -f "$db" "$db-wal" "$db-shm"
fi
# Over TLS, as a service on the internet: a demo authority of its own, which the client is told to trust.
tls=$demo/tls
scripts/make-demo-tls "$tls"
cafile=$(cd "$tls" && pwd)/ca.pem
"$bin/kelo-service" serve --db "$db" --listen 127.0.0.1:0 --demo --packages "$demo/packages" \
  --tls-cert "$tls/server.pem" --tls-key "$tls/server.key" >"$log" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT

host=""
for _ in $(seq 200); do
  host=$(sed -n 's/^listening on //p' "$log" | head -n 1)
  [[ -n $host ]] && break
  kill -0 "$service" 2>/dev/null || break
  sleep 0.05
done
if [[ -z $host ]]; then
  echo "run.sh: kelo-service did not start:" >&2
  cat "$log" >&2
  exit 1
fi
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  # The client runs from an installed copy of its own, refreshed from the build when the build is newer: an
  # update replaces the copy, never build/bin. Settings and history of a client that ran from build/bin come
  # along the first time.
  installed=$demo/client
  mkdir -p "$installed"
  for file in kelo-client update libMsgDlg.so; do
    if [[ ! -e $installed/$file || $bin/$file -nt $installed/$file ]]; then
      cp -p "$bin/$file" "$installed/$file.new"
      mv -f "$installed/$file.new" "$installed/$file"
    fi
  done
  for file in client.cfg history.db history.db-wal; do
    [[ -e $installed/$file || ! -e $bin/$file ]] || cp -p "$bin/$file" "$installed/$file"
  done
  # The built-in demo key verifies updates; an updatekey left by an earlier run is the same key.
  scripts/set-config "$installed/client.cfg" hosts "https://$host" cafile "$cafile"
  echo "run.sh: kelo-service listens on https://$host; sign in as demo / demo123"
  echo "run.sh: the command line finds this client: build/bin/kelo login --user demo, then build/bin/kelo take 1 --wait"
  status=0
  "$installed/kelo-client" || status=$?
  if [[ -f $installed/uplog.txt ]]; then
    echo "run.sh: the client handed over to $installed/update, which installs the release and starts it again"
  elif [[ $status -eq 137 ]]; then
    echo "run.sh: the client was killed"
  elif [[ $status -ne 0 ]]; then
    echo "run.sh: the client ended with status $status"
  fi
  # The service stays while the client or its updater runs from the installed copy, and while a hand-over is
  # under way: uplog.txt is there until the updater is done, and update.log was written moments ago.
  programs_dir=$(cd "$installed" && pwd -P)
  running_installed() {
    local p exe
    for p in /proc/[0-9]*; do
      exe=$(readlink "$p/exe" 2>/dev/null) || continue
      [[ $exe == "$programs_dir/kelo-client" || $exe == "$programs_dir/update" ]] && return 0
    done
    return 1
  }
  handing_over() {
    [[ -f $installed/uplog.txt ]] && return 0
    [[ -f $installed/update.log ]] && (($(date +%s) - $(stat -c %Y "$installed/update.log") < 15))
  }
  while running_installed || handing_over; do
    sleep 1
  done
else
  echo "run.sh: no display: the guided tour runs offscreen against kelo-service on $host"
  rm -rf build/tour build/tour-bin/client.cfg build/tour-bin/history.db*
  scripts/set-config build/tour-bin/client.cfg hosts "https://$host" cafile "$cafile" updatekey "$key" first 1
  QT_QPA_PLATFORM=offscreen build/tour-bin/kelo-client --out build/tour
  echo "run.sh: a picture of each step and a record of what happened are in build/tour/"
fi
