#!/usr/bin/env bash
# The demonstration: installs what building needs, builds the program and the stand-ins for the
# suite's server and native client (in build-demo, without the tests), then hands the redirector
# one link as a desktop would.
#   scripts/demo.sh [web|native] [LINK]
#   web     (default) the stand-in server is asked for the web client's address of the item;
#           with a display it opens in the desktop's browser, served by a stand-in web client on
#           loopback; without one the address is printed here
#   native  a running native client (the stand-in) takes the link through shared memory
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
route=${1:-web}
case "$route" in web | native) ;; *) echo "usage: $0 [web|native] [LINK]" >&2; exit 2 ;; esac

echo "== packages the build needs"
"$root/scripts/install-deps.sh" demo
build="$root/build-demo"
log="$build/demo-build.log"
mkdir -p "$build"
echo "== configuring $build (program and stand-ins only, no tests)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_BUILD_TESTS=OFF >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
echo "== building (a few minutes the first time on two cores; progress below)"
# The compiler's lines go to the log; the progress figures come here.
set +o pipefail
cmake --build "$build" --parallel "$(nproc)" --target vlurlredirector vlserver-stub vlclient-stub 2>&1 |
    tee -a "$log" | grep --line-buffered -E '^\[ *[0-9]+%\] (Building|Linking)' |
    sed -u -E 's#^\[ *([0-9]+)%\] (Building|Linking) .* ([^ /]+)$#  \1% \2 \3#'
status=${PIPESTATUS[0]}
set -o pipefail
[ "$status" -eq 0 ] || { echo "the build failed; see $log" >&2; tail -30 "$log" >&2; exit 1; }
echo "== built: $build/app/vlurlredirector"

work=$(mktemp -d /tmp/vlurlredirector-demo.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The redirector's settings live in a throw-away home; the browser keeps the user's own.
real_home=$HOME
export HOME="$work/home"
mkdir -p "$HOME/.molvar" "$work/bin"
display=
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || display=yes
[ -n "$display" ] || export QT_QPA_PLATFORM=offscreen

case "$route" in
web)
    python3 "$root/scripts/webclient-standin.py" "$work/requests" "$work/web.port" "5=Demo Project" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/web.port" ] && break; sleep 0.05; done
    [ -s "$work/web.port" ] || { echo "the stand-in web client did not start" >&2; exit 1; }
    web="http://127.0.0.1:$(cat "$work/web.port")/vlweb"
    "$build/tools/vlserver-stub" --bind 127.0.0.1 --project "Demo Project=$web,5" --max-seconds 60 >"$work/port" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
    port=$(awk '/^port /{print $2}' "$work/port")
    [ -n "$port" ] || { echo "the stand-in server did not start" >&2; exit 1; }
    link=${2:-"vlstudio://127.0.0.1:$port//Demo%20Project/dfct?recordID=12"}
    printf 'openpref:2\n' >"$HOME/.molvar/vlurlredirector.conf"
    if [ -n "$display" ] && command -v xdg-open >/dev/null 2>&1; then
        # The desktop's own opener, with the user's home, so the user's own browser opens.
        export VL_DEMO_HOME=$real_home
        printf '#!/bin/sh\nHOME="$VL_DEMO_HOME" exec %s "$@"\n' "$(command -v xdg-open)" >"$work/bin/xdg-open"
        echo "Stand-in server on 127.0.0.1:$port knows \"Demo Project\" (ID 5), whose web client is $web."
    else
        # No desktop to open a browser in: a stand-in opener shows what the browser would get.
        printf '#!/bin/sh\necho "Browser asked to open: $1"\n' >"$work/bin/xdg-open"
        echo "Stand-in server on 127.0.0.1:$port knows \"Demo Project\" (ID 5); no display, so the address is printed."
    fi
    chmod +x "$work/bin/xdg-open"
    echo "Handing the redirector: $link"
    PATH="$work/bin:$PATH" "$build/app/vlurlredirector" "$link"
    if [ -n "$display" ]; then
        echo "Waiting for the browser to ask the stand-in web client for the page (up to 60 s)..."
        for _ in $(seq 600); do grep -qv '^/favicon.ico$' "$work/requests" 2>/dev/null && break; sleep 0.1; done
        page=$(grep -v '^/favicon.ico$' "$work/requests" 2>/dev/null | head -1 || true)
        if [ -n "$page" ]; then echo "The browser loaded: $web${page#/vlweb}"; else echo "The browser did not ask for the page."; fi
        sleep 2  # lets the browser finish with the page before its server goes
    fi
    ;;
native)
    link=${2:-"vlstudio://buildsrv:4900//Demo Project/dfct?recordID=12"}
    record="$work/client-record"
    export VLCLIENT_STUB_RECORD="$record"
    "$build/tools/vlclient-stub" --max-seconds 60 >"$work/ready" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/ready" ] && break; sleep 0.05; done
    printf 'openpref:1\nclientloc:%s\ndefaultclienttimeout:1000\n' "$build/tools/vlclient-stub" \
        >"$HOME/.molvar/vlurlredirector.conf"
    echo "A stand-in native client is running and polling the shared segment."
    echo "Handing the redirector: $link"
    "$build/app/vlurlredirector" "$link"
    sleep 0.2
    echo "The native client received:"
    sed 's/^shm /  through shared memory: /; s/^arg /  on its command line: /' "$record"
    ;;
esac
