#!/usr/bin/env bash
# The guided tour against a demo kelo-service on 127.0.0.1, in a folder of its own: it must reach its end,
# every picture must differ from the others, and a picture of windows over the main window shows them whole.
set -euo pipefail
build=$1
source_dir=$2
work=$(mktemp -d)
service=""
cleanup() {
  if [[ -n $service ]]; then
    kill "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/bin"
cp "$build/tour-bin/kelo-client" "$build/tour-bin/libMsgDlg.so" "$work/bin/"
"$build/bin/kelo-service" serve --db "$work/kelo.db" --listen 127.0.0.1:0 --demo --sms-delay 0 >"$work/service.log" 2>&1 &
service=$!
host=""
for _ in $(seq 600); do
  host=$(sed -n 's/^listening on //p' "$work/service.log" | head -n 1)
  [[ -n $host ]] && break
  kill -0 "$service" 2>/dev/null || break
  sleep 0.1
done
[[ -n $host ]] || { echo "FAIL: the service did not start"; cat "$work/service.log"; exit 1; }
"$source_dir/scripts/set-config" "$work/bin/client.cfg" hosts "$host" first 1

if ! QT_QPA_PLATFORM=offscreen "$work/bin/kelo-client" --out "$work/tour" >"$work/tour.out" 2>&1; then
  echo "FAIL: the tour did not reach its end"
  cat "$work/tour.out"
  exit 1
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
cd "$work/tour"
duplicates=$(md5sum ./*.png | sort | uniq -w32 -D | awk '{print $2}')
[[ -z $duplicates ]] || fail "pictures alike: $(tr '\n' ' ' <<<"$duplicates")"

size() { identify -format '%w %h\n' "$1"; }
read -r main_w main_h < <(size ./*-main-signed-in.png)
read -r para_w _ < <(size ./*-parameters-test.png)
((para_w > main_w)) || fail "参数设置 and its test dialog are cut to the main window ($para_w <= $main_w)"
for menu in ./*-menu-*.png; do
  read -r w h < <(size "$menu")
  ((w >= main_w && h >= main_h)) || fail "$menu shows a bare menu (${w}x$h)"
done

[[ $failures -eq 0 ]] && echo "PASS"
exit "$failures"
