#!/bin/bash
# Whole process, native route, client timeout 2000 ms, medians of [runs] runs:
#   no client running: process start to the start of the client the program launches;
#   the same with the wait: a program stays attached to the segment without ever answering, so
#     the client is launched only after the whole client timeout (what every run cost before
#     the program learnt to tell that nobody can be reading);
#   running client: process start to the client's acknowledgement, and to the program's exit.
# The stand-in client records its start and its acknowledgements with the wall clock.
#   bench/native-route.sh <build dir> [runs]
set -u
BUILD=${1:?usage: bench/native-route.sh <build dir> [runs]}
RUNS=${2:-20}
APP=$BUILD/app/vlurlredirector
STUB=$BUILD/tools/vlclient-stub
for f in "$APP" "$STUB"; do
    [ -x "$f" ] || { echo "native-route.sh: missing $f"; exit 1; }
done
TIMEOUT_MS=2000

WORK=$(mktemp -d /tmp/vlbench-native.XXXXXX)
SERVER_PID=
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
export HOME=$WORK/home
mkdir -p "$HOME/.molvar"
printf 'openpref:1\nclientloc:%s\ndefaultclienttimeout:%d\n' "$STUB" "$TIMEOUT_MS" > "$HOME/.molvar/vlurlredirector.conf"
export VLCLIENT_STUB_RECORD=$WORK/record
export VLCLIENT_STUB_TIMES=$WORK/launched
LINK="vlstudio://buildsrv:4900//Demo/dfct?recordID=12"

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ms() { awk '{printf "%.1f", $1 / 1000}'; }

# A serving stand-in client in the background (extra arguments: --no-ack); waits for "ready".
start_server() {
    "$STUB" --times "$WORK/served" --poll-ms 5 "$@" > "$WORK/server.out" 2>&1 &
    SERVER_PID=$!
    for _ in $(seq 200); do grep -q ready "$WORK/server.out" && return 0; sleep 0.01; done
    echo "native-route.sh: the serving client did not start"; exit 1
}
stop_server() { kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null; SERVER_PID=; }

# Microseconds from $1 (ns) to the first "$2" line in file $3, waiting up to 20 s for it.
until_line() {
    for _ in $(seq 4000); do
        t=$(awk -v w="$2" '$1 == w {print $2; exit}' "$3" 2>/dev/null)
        [ -n "$t" ] && { echo $(((t - $1) / 1000)); return; }
        sleep 0.005
    done
}

: > "$WORK/none.us"; : > "$WORK/wait.us"; : > "$WORK/ack.us"; : > "$WORK/exit.us"
# One run of each kind per round, so that a change in the machine's load falls on all alike.
for _ in $(seq "$RUNS"); do
    rm -f "$WORK/launched"
    start=$(now); "$APP" "$LINK" > /dev/null 2>&1
    until_line "$start" start "$WORK/launched" >> "$WORK/none.us"

    start_server --no-ack
    rm -f "$WORK/launched"
    start=$(now); "$APP" "$LINK" > /dev/null 2>&1
    until_line "$start" start "$WORK/launched" >> "$WORK/wait.us"
    stop_server

    start_server
    rm -f "$WORK/served"
    start=$(now); "$APP" "$LINK" > /dev/null 2>&1; end=$(now)
    until_line "$start" ack "$WORK/served" >> "$WORK/ack.us"
    echo $(((end - start) / 1000)) >> "$WORK/exit.us"
    stop_server
done

none=$(median < "$WORK/none.us"); wait=$(median < "$WORK/wait.us")
echo "native route, client timeout $TIMEOUT_MS ms, medians of $RUNS runs (ms):"
echo "  no client: start to client start          $(echo "$none" | ms)"
echo "  same with the wait (silent attached one): $(echo "$wait" | ms)"
echo "  running client: start to acknowledgement  $(median < "$WORK/ack.us" | ms)"
echo "  running client: start to exit             $(median < "$WORK/exit.us" | ms)"
awk -v n="$none" -v t="$TIMEOUT_MS" 'BEGIN {printf "  no client, share of the timeout: %.1f %%\n", n / 10 / t}'
