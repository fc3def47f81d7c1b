#!/usr/bin/env bash
# End to end on a desktop, with a real browser: the built program is installed into a temporary
# prefix with its desktop entry and scheme registration, Chromium (headless, throw-away profile)
# is made the default web browser of a throw-away home, and a vlstudio:// link is handed to
# xdg-open under Xvfb, as a desktop hands it on. A loopback web server stands in for the web
# client and records each request; the stand-in protocol server answers the web-address
# request with that web server's address. The check: the web server receives the GET for
# exactly the item's web address. Everything it registered, started or wrote goes at the end;
# the machine's own defaults are never touched. Loopback only.
#   scripts/test-desktop.sh [BUILD_DIR] [--screenshot FILE]
#     BUILD_DIR   the built tree (default: build); it is built first when the program is missing
#     --screenshot FILE  keeps the browser's picture of the stand-in page as FILE (PNG)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=$root/build
keep_shot=
while [ $# -gt 0 ]; do
    case "$1" in
    --screenshot) keep_shot=$(realpath -m "$2"); shift 2 ;;
    -*) echo "usage: $0 [BUILD_DIR] [--screenshot FILE]" >&2; exit 2 ;;
    *) build=$(realpath -m "$1"); shift ;;
    esac
done

# Whatever desktop the caller sits in must not leak in: the test builds its own session.
if [ -z "${VL_DESKTOP_TEST_CLEAN:-}" ]; then
    "$root/scripts/install-deps.sh" test chromium
    [ -x "$build/app/vlurlredirector" ] || "$root/scripts/build.sh" "${build#"$root"/}"
    args=("$build")
    [ -z "$keep_shot" ] || args+=(--screenshot "$keep_shot")
    exec env -i VL_DESKTOP_TEST_CLEAN=1 PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
        LANG=C.UTF-8 ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} "$0" "${args[@]}"
fi

start=$(date +%s)
work=$(mktemp -d /tmp/vldesktop.XXXXXX)
prefix=$work/prefix
# The build's records of a user's own install, kept aside while the test installs and uninstalls.
records="install_manifest.txt install_created_dirs.txt"
installed=

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs a command that starts the program on the display, its output into LOG; started again when
# the display refused the program's connection (the virtual X server here refuses one now and
# then), at most five times. The command's exit status.
on_display() {
    local log=$1 status tries
    shift
    for tries in 1 2 3 4 5; do
        status=0
        "$@" >"$log" 2>&1 || status=$?
        grep -q 'cannot open a display' "$log" || break
        echo "(the display refused the program's connection; try $tries)"
    done
    return $status
}

# The processes this test started, found by the temporary folder on their command line: the
# browser is started by the desktop opener in a session of its own, outside this shell's reach.
own_processes() {
    local p
    for p in /proc/[0-9]*; do
        [ "${p#/proc/}" != $$ ] || continue
        { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -qF "$work" && echo "${p#/proc/}"
    done
    return 0
}

browser_running() {
    local p
    for p in /proc/[0-9]*; do
        { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -qF -- "--user-data-dir=$work/profile" && return 0
    done
    return 1
}

cleanup() {
    local status=$? pids
    trap - EXIT INT TERM
    # The scheme registration and the installed files (the browser's registration lives in
    # the throw-away home and goes with it).
    if [ -n "$installed" ]; then
        cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 || cat "$work/uninstall.log" >&2
    fi
    for r in $records; do
        if [ -f "$work/$r.saved" ]; then mv -f "$work/$r.saved" "$build/$r"; else rm -f "$build/$r"; fi
    done
    for pid in ${server_pid:-} ${web_pid:-} ${xvfb_pid:-}; do kill "$pid" 2>/dev/null || true; done
    pids=$(own_processes)
    [ -z "$pids" ] || kill $pids 2>/dev/null || true
    wait 2>/dev/null || true
    sleep 0.2
    pids=$(own_processes)
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A session of its own: home, configuration, data and runtime folders all inside $work.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
export XDG_DATA_DIRS=$prefix/share:/usr/local/share:/usr/share
# No session bus: nothing may be started on the test's behalf that outlives it.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/run/no-bus
# The installed program is not on PATH: the desktop entry names it by its full path.
mkdir -p "$HOME/.molvar" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"

# The program, its desktop entry and its scheme registration, as a user's install does it.
for r in $records; do
    [ ! -f "$build/$r" ] || mv -f "$build/$r" "$work/$r.saved"
done
installed=1
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
[ "$(xdg-mime query default x-scheme-handler/vlstudio)" = vlurlredirector.desktop ] ||
    fail "the vlstudio scheme is not registered"
printf 'openpref:2\n' >"$HOME/.molvar/vlurlredirector.conf"

# Chromium as this session's default browser: headless, a throw-away profile, no network
# beyond loopback (every other address goes to a proxy that does not exist), and a picture of
# the page once it has loaded. As root it cannot use its sandbox.
browser=$(command -v chromium) || fail "chromium is not installed"
sandbox=
[ "$(id -u)" -ne 0 ] || sandbox=--no-sandbox
cat >"$XDG_DATA_HOME/applications/vltest-chromium.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Chromium (test session)
Exec=$browser --headless $sandbox --user-data-dir=$work/profile --no-first-run --no-default-browser-check --disable-background-networking --disable-component-update --disable-sync --disable-gpu --proxy-server=http://127.0.0.1:9 --hide-scrollbars --window-size=1024,600 --screenshot=$work/shot.png %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;
NoDisplay=true
EOF
for type in x-scheme-handler/http x-scheme-handler/https text/html; do
    xdg-mime default vltest-chromium.desktop "$type"
done
[ "$(xdg-mime query default x-scheme-handler/http)" = vltest-chromium.desktop ] || fail "browser not made the default"

# The web client's stand-in: records the path and query of every request and shows a page
# naming the item.
project="Prüf Projekt Ω"
: >"$work/requests"
python3 "$root/scripts/webclient-standin.py" "$work/requests" "$work/web.port" "42=$project" &
web_pid=$!

wait_for_file() { # file, tenths of a second
    local i
    for ((i = 0; i < $2; i++)); do [ -s "$1" ] && return 0; sleep 0.1; done
    return 1
}
wait_for_file "$work/web.port" 100 || fail "the web server did not start"
web_port=$(cat "$work/web.port")

# The stand-in protocol server knows one project, whose name has spaces and non-ASCII letters.
"$build/tools/vlserver-stub" --bind 127.0.0.1 --project "$project=http://127.0.0.1:$web_port/vlweb,42" \
    --max-seconds 110 >"$work/server.out" &
server_pid=$!
for _ in $(seq 100); do grep -q '^port ' "$work/server.out" && break; sleep 0.1; done
server_port=$(awk '/^port /{print $2}' "$work/server.out")
[ -n "$server_port" ] || fail "the stand-in protocol server did not start"

# A display of its own, reachable only through its local socket.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for_file "$work/display" 100 || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The link as a browser hands it on: percent-encoded. The item is a requirement document's
# specification, whose web address has both a path and a query.
encoded=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$project")
link="vlstudio://127.0.0.1:$server_port//$encoded/spec?recordID=12&ver=3&filterID=7"
expected="/vlweb/42/requirementDocuments/12/specification?version=3&filterID=7"
echo "== xdg-open $link"
handed=$(date +%s.%N)
on_display "$work/xdg-open.log" timeout 60 xdg-open "$link" || { cat "$work/xdg-open.log" >&2; fail "xdg-open failed"; }

# The browser's request, then its picture of the page (written once the page has loaded).
for _ in $(seq 600); do grep -v '^/favicon.ico$' "$work/requests" | grep -q . && break; sleep 0.1; done
wait_for_file "$work/shot.png" 600 || { cat "$work/xdg-open.log" >&2; fail "the browser took no picture of the page"; }
for _ in $(seq 100); do browser_running || break; sleep 0.1; done
arrived=$(date +%s.%N)

pages=$(grep -v '^/favicon.ico$' "$work/requests" || true)
[ "$pages" = "$expected" ] || fail "the web server was asked for '$pages', expected exactly '$expected'"
size=$(identify -format '%wx%h' "$work/shot.png" 2>/dev/null) || fail "the picture is not an image"
echo "web server received: GET $pages"
awk -v a="$arrived" -v h="$handed" -v w=$(($(date +%s) - start)) -v s="$size" \
    'BEGIN { printf "link to loaded page: %.1f s; whole test: %d s; picture %s\n", a - h, w, s }'
if [ -n "$keep_shot" ]; then
    cp "$work/shot.png" "$keep_shot"
    echo "picture kept as $keep_shot"
fi

# The preferences dialog as a high-DPI desktop shows it (a scale of 2): the program on a display
# of its own, its picture taken once the dialog is up.
echo "== preferences dialog at a scale of 2"
"$root/scripts/screenshot-hidpi.sh" "$build" "$work/hidpi.png" || fail "no picture of the dialog at a scale of 2"
echo "picture at a scale of 2: $(identify -format '%wx%h' "$work/hidpi.png")"

# A home whose path holds a space, with the program installed for that user under it. xdg-utils
# 1.1.3's generic mode (no desktop it knows; this session names none) splits the data folders
# and the entry's Exec line at spaces: xdg-open never finds such an install and exits with 3,
# as README says. What README says works there: gio open, which reads the same entries whole.
echo "== a home with a space"
space_home="$work/home with space"
space_prefix="$space_home/.local"
mkdir -p "$space_home/.molvar" "$space_home/.config" "$space_home/.local/share/applications"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/client-args"\n' "$work" >"$work/client.sh"
chmod 700 "$work/client.sh"
printf 'openpref:1\nclientloc:%s\ndefaultclienttimeout:100\n' "$work/client.sh" \
    >"$space_home/.molvar/vlurlredirector.conf"
space_link="vlstudio://127.0.0.1:4900//P/dfct?recordID=5"
in_space_home() {
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$space_home" \
        XDG_DATA_DIRS=/usr/local/share:/usr/share TMPDIR="$work" "$@"
}
in_space_home cmake --install "$build" --prefix "$space_prefix" >"$work/install-space.log" 2>&1 ||
    { cat "$work/install-space.log"; fail "install into a home with a space"; }
# Registered as the user's choice; xdg-mime's generic mode cannot read it back (it looks for
# the entry in the same split folders), which README says too.
grep -qx 'x-scheme-handler/vlstudio=vlurlredirector.desktop;*' "$space_home/.config/mimeapps.list" ||
    fail "the vlstudio scheme is not registered in the home with a space"
status=0
(cd "$work" && in_space_home timeout 30 xdg-open "$space_link") >"$work/xdg-open-space.log" 2>&1 || status=$?
[ ! -s "$work/client-args" ] || fail "xdg-open reached the handler in a home with a space: README is out of date"
[ "$status" -eq 3 ] || { cat "$work/xdg-open-space.log" >&2; fail "xdg-open exited with $status, README says 3"; }
(cd "$work" && on_display "$work/gio-open.log" in_space_home timeout 30 gio open "$space_link") ||
    { cat "$work/gio-open.log" >&2; fail "gio open failed in a home with a space"; }
wait_for_file "$work/client-args" 100 || { cat "$work/gio-open.log" >&2; fail "gio open did not reach the handler"; }
[ "$(cat "$work/client-args")" = "$(printf -- '-link\n%s' "$space_link")" ] ||
    fail "the client was given '$(cat "$work/client-args")'"
echo "home with a space: xdg-open in generic mode exits with 3 as documented; gio open reaches the handler"
echo "desktop test passed"
