#!/usr/bin/env bash
# The two README commands, run in a copy of the project whose cmake, ctest and programs are stand-ins that
# write down how they were called: what ./run.sh builds, which database each of its runs gives the service,
# and that ./test.sh builds with the same parallelism.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

repo=$work/repo
mkdir -p "$repo/scripts" "$work/stubs"
cp "$source_dir/run.sh" "$source_dir/test.sh" "$repo/"
cp "$source_dir/scripts/set-config" "$source_dir/scripts/make-demo-tls" "$repo/scripts/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$repo/scripts/install-deps"
chmod +x "$repo/scripts/install-deps"
log=$work/calls.log

# cmake --build makes the programs: a service that lists itself and waits, and clients that only record.
cat >"$work/stubs/cmake" <<STUB
#!/usr/bin/env bash
echo "cmake \$*" >>"$log"
[[ \$1 == --build ]] || exit 0
mkdir -p build/bin build/tour-bin
cat >build/bin/kelo-service <<'SERVICE'
#!/usr/bin/env bash
echo "service \$*" >>"$log"
if [[ \$1 == keygen ]]; then
  printf 'untrusted comment: k\nRWQkey\n' >"\$3/kelo.pub"; : >"\$3/kelo.key"; exit 0
fi
db=\$(sed -n 's/.*--db \([^ ]*\).*/\1/p' <<<"\$*")
[[ -e \$db ]] && echo "existing \$db" >>"$log"
: >>"\$db"
echo "listening on 127.0.0.1:1"
exec sleep 300
SERVICE
printf '#!/usr/bin/env bash\necho "client \$0 \$*" >>"$log"\nexit \${STUB_CLIENT_EXIT:-0}\n' >build/bin/kelo-client
cp build/bin/kelo-client build/tour-bin/kelo-client
: >build/bin/update
: >build/bin/libMsgDlg.so
chmod +x build/bin/kelo-service build/bin/kelo-client build/tour-bin/kelo-client
STUB
printf '#!/usr/bin/env bash\necho "ctest $*" >>"%s"\n' "$log" >"$work/stubs/ctest"
chmod +x "$work/stubs/cmake" "$work/stubs/ctest"
export PATH=$work/stubs:$PATH

run() { # label, then the command and its environment
  : >"$log"
  if ! env "${@:2}" >"$work/$1.out" 2>&1; then
    fail "$1 failed: $(cat "$work/$1.out")"
  fi
}

builds() { grep '^cmake --build' "$log" || true; }

run tour -u DISPLAY -u WAYLAND_DISPLAY "$repo/run.sh"
tour_build=$(builds)
tour_db=$(sed -n 's/^service serve .*--db \([^ ]*\).*/\1/p' "$log")
[[ $tour_build == *--target* ]] || fail "the tour run builds everything: $tour_build"
[[ $tour_build == *kelo-tour* && $tour_build == *kelo-service* ]] || fail "the tour run misses a program: $tour_build"
[[ $tour_build != *tst_* && $tour_build != *bench* ]] || fail "the tour run builds tests: $tour_build"

run tour-again -u DISPLAY -u WAYLAND_DISPLAY "$repo/run.sh"
grep -q '^existing' "$log" && fail "the second tour starts from the first tour's data"

run interactive DISPLAY=:98 "$repo/run.sh"
client_build=$(builds)
client_db=$(sed -n 's/^service serve .*--db \([^ ]*\).*/\1/p' "$log")
[[ $client_build == *--target* && $client_build == *kelo-client* && $client_build == *MsgDlg* ]] ||
  fail "the interactive run builds the wrong things: $client_build"
grep -q '^client' "$log" || fail "the interactive run started no client"
[[ -n $tour_db && -n $client_db && $tour_db != "$client_db" ]] ||
  fail "the tour and the client share a database: '$tour_db' and '$client_db'"
grep -q 'build/demo/service.log' "$source_dir/README.md" || fail "the README does not say where the service's log is"
grep -q 'build/demo/kelo.db.log' "$source_dir/README.md" || fail "the README does not say where the request log is"
# The demo runs over TLS: the service has a certificate, the client an https host and the authority to trust.
grep -q '^service serve .*--tls-cert .*--tls-key ' "$log" || fail "the service runs without TLS: $(grep '^service serve' "$log")"
grep -q '^hosts=https://127.0.0.1:1$' "$repo/build/demo/client/client.cfg" || fail "the client's host is not https"
cafile=$(sed -n 's/^cafile=//p' "$repo/build/demo/client/client.cfg")
[[ -n $cafile ]] && openssl x509 -noout -in "$cafile" || fail "the client has no authority to trust: '$cafile'"
# The client runs from its installed copy, so that an update never replaces the build.
grep -q '^client .*build/demo/client/kelo-client' "$log" || fail "the client did not run from build/demo/client: $(grep '^client' "$log")"
cmp -s "$repo/build/bin/kelo-client" "$repo/build/demo/client/kelo-client" || fail "the installed client is not the build's"
echo "released" >>"$repo/build/demo/client/kelo-client"
touch -d '1 hour ago' "$repo/build/demo/client/kelo-client"
run refreshed DISPLAY=:98 "$repo/run.sh"
cmp -s "$repo/build/bin/kelo-client" "$repo/build/demo/client/kelo-client" || fail "a newer build did not replace the installed client"

# A client killed by hand is said to be killed, not to be updating.
run killed DISPLAY=:98 STUB_CLIENT_EXIT=137 "$repo/run.sh"
grep -q 'the client was killed' "$work/killed.out" || fail "a killed client is not reported as such: $(cat "$work/killed.out")"
grep -q 'update' "$work/killed.out" && fail "a killed client is reported as an update: $(cat "$work/killed.out")"

run tests "$repo/test.sh"
jobs_run=$(grep -o -- ' -j[0-9]*' <<<"$client_build" | sort -u || true)
jobs_test=$(builds | grep -o -- ' -j[0-9]*' || true)
[[ -n $jobs_run && $jobs_run == "$jobs_test" ]] ||
  fail "./test.sh builds with '${jobs_test:-no limit}', ./run.sh with '${jobs_run:-no limit}'"
grep -q '^ctest' "$log" || fail "./test.sh ran no tests"

[[ $failures -eq 0 ]] && echo "PASS"
exit "$failures"
