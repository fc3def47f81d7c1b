#!/bin/bash
# Web route under a slow or partly dead network, whole process, from start until the browser
# launcher is called (medians):
#  1. through a loopback proxy that delays every chunk by 100 ms each way: the time to the
#     browser should be two application round trips (the connect and the web-address
#     exchanges, 200 ms each) plus the local cost measured directly;
#  2. to a name whose first address (IPv6 loopback) drops connection requests and whose
#     second (IPv4 loopback) serves, resolved from a hosts file of the bench's own through
#     libnss-wrapper, next to curl to the same name under the same hosts file (an HTTP
#     responder behind the same kind of dead first address);
#  3. name look-ups, in a network and mount namespace of the bench's own (root only) whose
#     resolv.conf names a name server of the bench's on 127.0.0.1: a resolver that answers A at
#     once but never AAAA (start to the browser, next to curl and getent ahosts on the same
#     resolver), a silent one (start to the wait window and Escape to exit, on Xvfb), and the
#     fast paths (a numeric address, a name from the hosts file) against the build given as
#     the third argument (the build before the look-up work, optional).
#   bench/webroute.sh <build dir> [runs] [build dir before]
set -u
if [ "${1:-}" = --in-private-network ]; then
    shift
    PRIVATE=1
fi
BUILD=${1:?usage: bench/webroute.sh <build dir> [runs] [build dir before]}
RUNS=${2:-10}
BEFORE=${3:-}
APP=$BUILD/app/vlurlredirector
STUB=$BUILD/tools/vlserver-stub
HELP=$(cd "$(dirname "$0")" && pwd)/webroute_helpers.py
for f in "$APP" "$STUB"; do
    [ -x "$f" ] || { echo "webroute.sh: missing $f"; exit 1; }
done

. "$(dirname "$0")/temp-home.sh"
PIDS=()
bench_cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
}
bench_temp_home webroute $'openpref:2\n'
bench_fake_browser

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# Starts a helper in the background and waits for its first line, which goes to $LINE (not
# through a command substitution: its subshell would lose the helper's PID and leave it running).
start() {
    local out=$WORK/helper.$RANDOM
    "$@" > "$out" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
    LINE=$(head -1 "$out")
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# Milliseconds (3 decimals) from start to the launcher's call, with the given environment.
time_app() {
    rm -f "$WORK/opened"
    local t0 pid
    t0=$(now)
    env "$@" "$APP" "$LINK" > /dev/null 2>&1 &
    pid=$!
    for _ in $(seq 2000); do [ -s "$WORK/opened" ] && break; sleep 0.002; done
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    [ -s "$WORK/opened" ] && awk -v a="$t0" -v b="$(cat "$WORK/opened")" 'BEGIN {printf "%.3f\n", (b - a) / 1e6}'
}

if [ -n "${PRIVATE:-}" ]; then
    # Name look-ups against a name server of our own; this namespace sees our resolv.conf and
    # hosts file only.
    python3 "$HELP" loopback-up
    printf 'nameserver 127.0.0.1\n' > "$WORK/resolv.conf"
    printf '127.0.0.1 localhost\n::1 localhost\n127.0.0.1 listed.test\n' > "$WORK/hosts"
    mount --bind "$WORK/resolv.conf" /etc/resolv.conf
    mount --bind "$WORK/hosts" /etc/hosts
    start "$STUB" --port 0 --project abc=https://alm.example.com/cgi,42
    PORT=$(echo "$LINE" | awk '{print $2}')
    HTTP=$(free_port)
    start python3 "$HELP" http 127.0.0.1 "$HTTP"
    start python3 "$HELP" dns broken-aaaa
    DNSPID=${PIDS[-1]}
    [ "$LINE" = ready ] || { echo "webroute.sh: no name server on 127.0.0.1:53: $LINE"; exit 1; }
    SLOW=3
    echo "== resolver answering A at once and AAAA never (redirector $RUNS runs, curl and getent $SLOW, medians in ms)"
    LINK="vlstudio://alm.test:$PORT//abc/dfct?recordID=12"
    : > "$WORK/aaaa.ms"; : > "$WORK/curl.ms"; : > "$WORK/getent.ms"
    for i in $(seq "$RUNS"); do
        time_app >> "$WORK/aaaa.ms"
        [ "$i" -le "$SLOW" ] || continue
        t0=$(now); curl -s -o /dev/null "http://alm.test:$HTTP/"
        awk -v a="$t0" -v b="$(now)" 'BEGIN {printf "%.3f\n", (b - a) / 1e6}' >> "$WORK/curl.ms"
        t0=$(now); getent ahosts alm.test > /dev/null
        awk -v a="$t0" -v b="$(now)" 'BEGIN {printf "%.3f\n", (b - a) / 1e6}' >> "$WORK/getent.ms"
    done
    A=$(median < "$WORK/aaaa.ms"); C=$(median < "$WORK/curl.ms"); G=$(median < "$WORK/getent.ms")
    echo "redirector to the browser: $A (runs: $(wc -l < "$WORK/aaaa.ms"))   curl: $C   getent ahosts: $G"
    awk -v a="$A" -v c="$C" 'BEGIN {printf "curl / redirector: %.1f (goal >= 30), redirector %.0f ms (goal < 600)\n", c / a, a}'

    echo "== silent resolver, real window on Xvfb ($RUNS runs, medians in ms)"
    kill "$DNSPID"
    start python3 "$HELP" dns silent
    if command -v Xvfb > /dev/null && command -v xdotool > /dev/null; then
        start sh -c "exec Xvfb -displayfd 1 -nolisten tcp -screen 0 640x480x24 2> /dev/null"
        export DISPLAY=:$LINE
        : > "$WORK/window.ms"; : > "$WORK/escape.ms"
        for _ in $(seq "$RUNS"); do
            : > "$WORK/err"
            t0=$(now)
            QT_QPA_PLATFORM=xcb "$APP" "$LINK" 2> "$WORK/err" &
            pid=$!
            for _ in $(seq 5000); do grep -q Contacting "$WORK/err" && break; sleep 0.001; done
            tw=$(now)
            window=$(timeout 10 xdotool search --sync --onlyvisible --name "Corvane ALM URL Redirector" | head -1)
            if [ -z "$window" ]; then
                echo "run without a window: $(tail -1 "$WORK/err")"; kill "$pid" 2> /dev/null; wait "$pid"; continue
            fi
            # From just before the key: xdotool's own focus step is counted against us. The
            # window can vanish under xdotool's last request, which it then reports.
            tk=$(now)
            timeout 10 xdotool windowfocus --sync "$window" key Escape 2> /dev/null
            wait "$pid"
            te=$(now)
            awk -v a="$t0" -v b="$tw" 'BEGIN {printf "%.3f\n", (b - a) / 1e6}' >> "$WORK/window.ms"
            awk -v a="$tk" -v b="$te" 'BEGIN {printf "%.3f\n", (b - a) / 1e6}' >> "$WORK/escape.ms"
        done
        echo "start to the window: $(median < "$WORK/window.ms") (goal < 1000)   Escape (from xdotool's start) to exit: $(median < "$WORK/escape.ms") (goal < 100)"
    else
        echo "Xvfb and xdotool are needed"
    fi

    echo "== fast paths, $RUNS interleaved rounds (medians in ms)"
    : > "$WORK/numeric.ms"; : > "$WORK/listed.ms"; : > "$WORK/numeric-before.ms"; : > "$WORK/listed-before.ms"
    NOW_APP=$APP
    for _ in $(seq "$RUNS"); do
        for which in now before; do
            if [ "$which" = before ]; then
                [ -n "$BEFORE" ] || continue
                APP=$BEFORE/app/vlurlredirector; suffix=-before
            else
                APP=$NOW_APP; suffix=
            fi
            LINK="vlstudio://127.0.0.1:$PORT//abc/dfct?recordID=12"; time_app >> "$WORK/numeric$suffix.ms"
            LINK="vlstudio://listed.test:$PORT//abc/dfct?recordID=12"; time_app >> "$WORK/listed$suffix.ms"
        done
    done
    APP=$NOW_APP
    echo "numeric address: $(median < "$WORK/numeric.ms")   hosts-file name (resolver silent): $(median < "$WORK/listed.ms")"
    if [ -n "$BEFORE" ]; then
        echo "build before: numeric $(median < "$WORK/numeric-before.ms")   hosts-file name $(median < "$WORK/listed-before.ms")"
    fi
    exit 0
fi

start "$STUB" --bind 127.0.0.1 --port 0 --project abc=https://alm.example.com/cgi,42
PORT=$(echo "$LINE" | awk '{print $2}')
[ -n "$PORT" ] || { echo "webroute.sh: stand-in server did not start"; exit 1; }

echo "== through a proxy delaying every chunk 100 ms each way ($RUNS runs, medians in ms)"
PROXY=$(free_port)
start python3 "$HELP" proxy "$PROXY" "$PORT" 100
: > "$WORK/direct.ms"; : > "$WORK/proxy.ms"
for _ in $(seq "$RUNS"); do
    LINK="vlstudio://127.0.0.1:$PORT//abc/dfct?recordID=12"; time_app >> "$WORK/direct.ms"
    LINK="vlstudio://127.0.0.1:$PROXY//abc/dfct?recordID=12"; time_app >> "$WORK/proxy.ms"
done
D=$(median < "$WORK/direct.ms"); P=$(median < "$WORK/proxy.ms")
echo "direct (local cost): $D   through the proxy: $P   (runs that reached the launcher: $(wc -l < "$WORK/proxy.ms"))"
awk -v d="$D" -v p="$P" 'BEGIN {printf "proxy - direct: %.1f ms = %.2f round trips of 200 ms\n", p - d, (p - d) / 200}'

echo "== name whose first address is dead ($RUNS runs, medians in ms)"
if ! ldconfig -p | grep -q libnss_wrapper.so; then
    echo "libnss-wrapper is not installed (scripts/install-deps.sh)"
else
    start python3 "$HELP" dead ::1 "$PORT"
    HTTP=$(free_port)
    start python3 "$HELP" http 127.0.0.1 "$HTTP"
    start python3 "$HELP" dead ::1 "$HTTP"
    printf '::1 deadfirst.test\n127.0.0.1 deadfirst.test\n' > "$WORK/hosts"
    NSS=(LD_PRELOAD=libnss_wrapper.so NSS_WRAPPER_HOSTS=$WORK/hosts)
    LINK="vlstudio://deadfirst.test:$PORT//abc/dfct?recordID=12"
    : > "$WORK/dead.ms"; : > "$WORK/curl.ms"; : > "$WORK/plain.ms"
    for _ in $(seq "$RUNS"); do
        time_app "${NSS[@]}" >> "$WORK/dead.ms"
        LINK="vlstudio://127.0.0.1:$PORT//abc/dfct?recordID=12"; time_app "${NSS[@]}" >> "$WORK/plain.ms"
        LINK="vlstudio://deadfirst.test:$PORT//abc/dfct?recordID=12"
        t0=$(now)
        env "${NSS[@]}" curl -s -o /dev/null "http://deadfirst.test:$HTTP/"
        awk -v a="$t0" -v b="$(now)" 'BEGIN {printf "%.3f\n", (b - a) / 1e6}' >> "$WORK/curl.ms"
    done
    A=$(median < "$WORK/dead.ms"); C=$(median < "$WORK/curl.ms"); L=$(median < "$WORK/plain.ms")
    echo "redirector to deadfirst.test: $A   curl to deadfirst.test: $C   redirector to 127.0.0.1 (same wrapper): $L"
    awk -v a="$A" -v c="$C" 'BEGIN {printf "ratio redirector/curl: %.2f (goal <= 1.2), redirector %.0f ms (goal < 400)\n", a / c, a}'
fi

if [ "$(id -u)" = 0 ] && unshare -m -n true 2> /dev/null; then
    unshare -m -n bash "$0" --in-private-network "$BUILD" "$RUNS" "$BEFORE"
else
    echo "== name look-ups: need root for a network and mount namespace of their own"
fi
