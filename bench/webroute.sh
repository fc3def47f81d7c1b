#!/bin/bash
# Web route under a slow or partly dead network, whole process, from start until the browser
# launcher is called (medians):
#  1. through a loopback proxy that delays every chunk by 100 ms each way: the time to the
#     browser should be two application round trips (the connect and the web-address
#     exchanges, 200 ms each) plus the local cost measured directly;
#  2. to a name whose first address (IPv6 loopback) drops connection requests and whose
#     second (IPv4 loopback) serves, resolved from a hosts file of the bench's own through
#     libnss-wrapper, next to curl to the same name under the same hosts file (an HTTP
#     responder behind the same kind of dead first address).
#   bench/webroute.sh <build dir> [runs]
set -u
BUILD=${1:?usage: bench/webroute.sh <build dir> [runs]}
RUNS=${2:-10}
APP=$BUILD/app/vlurlredirector
STUB=$BUILD/tools/vlserver-stub
HELP=$(cd "$(dirname "$0")" && pwd)/webroute_helpers.py
for f in "$APP" "$STUB"; do
    [ -x "$f" ] || { echo "webroute.sh: missing $f"; exit 1; }
done

WORK=$(mktemp -d /tmp/vlbench-webroute.XXXXXX)
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export HOME=$WORK/home
mkdir -p "$HOME/.molvar" "$WORK/bin"
printf 'openpref:2\n' > "$HOME/.molvar/vlurlredirector.conf"
cat > "$WORK/bin/xdg-open" <<EOS
#!/bin/sh
date +%s%N > "$WORK/opened"
EOS
chmod +x "$WORK/bin/xdg-open"
export PATH=$WORK/bin:$PATH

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
    echo "libnss-wrapper is not installed (scripts/install-deps.sh)"; exit 0
fi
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
