#!/usr/bin/env bash
# tst_package BUILD_DIR PREFIX SYSCONFDIR UNITDIR: installs the build with DESTDIR into a fresh folder, then checks
#  - the file list, exactly: every program, the plug-in, icons, menu entry, metainfo, man pages, completions, unit;
#  - desktop-file-validate, appstreamcli validate --no-net, systemd-analyze verify of the unit;
#  - --help and --version of every program;
#  - the installed client, run offscreen with HOME in a fresh folder, keeps client.cfg and history.db in that
#    HOME's XDG folders (owner-only) and writes nothing beside itself or anywhere else in the install;
#  - the installed kelo-service creates its database where told and ends with status 0 on SIGTERM under load,
#    every answer it gave whole, the database usable afterwards.
set -euo pipefail
build=$1
prefix=$2
etc=$3     # where the settings of the service's unit go
unitdir=$4 # where the unit goes
work=$(mktemp -d "${TMPDIR:-/tmp}/tst_package.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

stage=$work/stage
root=$stage$prefix
DESTDIR=$stage cmake --install "$build" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

# --- the file list, exactly -----------------------------------------------------------------------------------
expected=(
    "$prefix/bin/kelo-client" "$prefix/bin/kelo-service" "$prefix/bin/kelo"
    "$prefix/libexec/kelo/kelo-client" "$prefix/libexec/kelo/update" "$prefix/libexec/kelo/libMsgDlg.so"
    "$prefix/share/applications/org.kelo.Client.desktop"
    "$prefix/share/metainfo/org.kelo.Client.metainfo.xml"
    "$prefix/share/icons/hicolor/scalable/apps/org.kelo.Client.svg"
    "$prefix/share/man/man1/kelo-client.1.gz" "$prefix/share/man/man1/kelo-service.1.gz"
    "$prefix/share/man/man1/kelo.1.gz" "$prefix/share/bash-completion/completions/kelo"
    "$prefix/share/bash-completion/completions/kelo-client"
    "$prefix/share/bash-completion/completions/kelo-service"
    "$prefix/share/doc/kelo/copyright" "$prefix/share/doc/kelo/changelog.gz"
    "$unitdir/kelo-service.service" "$etc/default/kelo-service"
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("$prefix/share/icons/hicolor/${size}x${size}/apps/org.kelo.Client.png")
done
diff <(printf '%s\n' "${expected[@]}" | sed 's#//*#/#g' | sort) \
     <(cd "$stage" && find . \( -type f -o -type l \) | sed 's#^\.##' | sort) ||
    fail "the installed files differ from the list (< missing, > not expected)"
[[ -L $root/bin/kelo-client && $(readlink -f "$root/bin/kelo-client") == "$root/libexec/kelo/kelo-client" ]] ||
    fail "bin/kelo-client does not lead to the client in its folder"
for size in 16 32 48 64 128 256; do
    cmp -s "$root/share/icons/hicolor/${size}x${size}/apps/org.kelo.Client.png" \
        "$(dirname "$0")/../../dist/icons/${size}x${size}.png" || fail "the ${size}px icon is not the window's"
done

# --- validators -------------------------------------------------------------------------------------------------
desktop-file-validate "$root/share/applications/org.kelo.Client.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/org.kelo.Client.metainfo.xml" || fail "appstreamcli validate"
grep -q '<release version="[0-9.]*"' "$root/share/metainfo/org.kelo.Client.metainfo.xml" ||
    fail "metainfo without the release's version"
# Checked against the host's units, with the program the unit starts taken from the stage.
mkdir -p "$work/units"
sed "s#^ExecStart=$prefix/bin/#ExecStart=$root/bin/#" "$stage$unitdir/kelo-service.service" \
    >"$work/units/kelo-service.service"
grep -q "^ExecStart=$root/bin/kelo-service serve " "$work/units/kelo-service.service" || fail "the unit's ExecStart"
verify=$(SYSTEMD_LOG_LEVEL=info systemd-analyze verify --man=no "$work/units/kelo-service.service" 2>&1) ||
    { echo "$verify"; fail "systemd-analyze verify"; }
[[ -z $verify ]] || { echo "$verify"; fail "systemd-analyze verify reported something"; }
for page in kelo-client kelo-service; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1.gz" 2>&1 >/dev/null) ||
        fail "man $page"
    [[ -z $out ]] || { echo "$out"; fail "man page $page has warnings"; }
done

# --- --help and --version ------------------------------------------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for program in "$root/bin/kelo-client" "$root/bin/kelo-service" "$root/bin/kelo" "$root/libexec/kelo/update"; do
    "$program" --help | grep -q . || fail "$program --help"
    "$program" --version | grep -qF "$version" || fail "$program --version does not say $version"
done

# --- the installed client keeps its files in the user's folders ----------------------------------------------------
home=$work/home
mkdir -p "$home"
before=$(cd "$stage" && find . -printf '%p %s %T@\n' | sort)
(
    unset XDG_CONFIG_HOME XDG_DATA_HOME
    cd "$work"
    exec env HOME="$home" QT_QPA_PLATFORM=offscreen "$root/bin/kelo-client" >"$work/client.log" 2>&1
) &
client=$!
pids+=("$client")
for _ in $(seq 600); do
    [[ -f $home/.config/kelo/client.cfg && -f $home/.local/share/kelo/history.db ]] && break
    kill -0 "$client" 2>/dev/null || { cat "$work/client.log"; fail "the installed client ended early"; }
    sleep 0.1
done
[[ -f $home/.config/kelo/client.cfg ]] || fail "no client.cfg under ~/.config/kelo"
[[ -f $home/.local/share/kelo/history.db ]] || fail "no history.db under ~/.local/share/kelo"
kill -TERM "$client"
wait "$client" || true
for path in .config/kelo .local/share/kelo; do
    [[ $(stat -c %a "$home/$path") == 700 ]] || fail "$path is not owner-only"
done
[[ $(stat -c %a "$home/.config/kelo/client.cfg") == 600 ]] || fail "client.cfg is not owner-only"
[[ $(stat -c %a "$home/.local/share/kelo/history.db") == 600 ]] || fail "history.db is not owner-only"
after=$(cd "$stage" && find . -printf '%p %s %T@\n' | sort)
diff <(echo "$before") <(echo "$after") || fail "the installed client wrote into the install"

# --- the installed service: its database, and SIGTERM under load ---------------------------------------------------
state=$work/state
mkdir -p "$state"
"$root/bin/kelo-service" serve --db "$state/kelo.db" --listen 127.0.0.1:0 --demo --sms-delay 0 \
    >"$work/service.out" 2>"$work/service.err" &
service=$!
pids+=("$service")
port=
for _ in $(seq 600); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/service.out")
    [[ -n $port ]] && break
    kill -0 "$service" 2>/dev/null || { cat "$work/service.err"; fail "kelo-service ended at start"; }
    sleep 0.1
done
[[ -n $port ]] || fail "kelo-service did not say where it listens"
[[ -s $state/kelo.db ]] || fail "kelo-service made no database where told"
base="http://127.0.0.1:$port"
load() { # sign-ins until the service goes; every answer that comes must be whole
    for i in $(seq 2000); do
        answer=$(curl -sf --max-time 20 "$base/http.aspx?action=loginIn&uid=demo&pwd=demo123") || return 0
        [[ $answer =~ ^OK\|[^|]+$ ]] || { echo "cut answer: $answer" >"$work/load.$1"; return 0; }
    done
}
loaders=()
for n in 1 2 3 4; do load "$n" & loaders+=($!); done
# Stopped while requests are being answered: once the request log shows the load has begun.
begun=
for _ in $(seq 600); do
    (($(wc -l <"$state/kelo.db.log" 2>/dev/null || echo 0) >= 40)) && begun=1 && break
    sleep 0.1
done
[[ -n $begun ]] || fail "the load never reached the service"
kill -TERM "$service"
status=0
wait "$service" || status=$?
[[ $status == 0 ]] || { cat "$work/service.err"; fail "kelo-service ended with $status on SIGTERM"; }
for pid in "${loaders[@]}"; do wait "$pid"; done
! ls "$work"/load.* >/dev/null 2>&1 || { cat "$work"/load.*; fail "an answer was cut"; }
"$root/bin/kelo-service" adduser --db "$state/kelo.db" --user after --password after123 >/dev/null ||
    fail "the database is not usable after SIGTERM"

echo "tst_package: passed"
