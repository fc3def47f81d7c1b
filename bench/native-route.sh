#!/bin/bash
# Whole process, native route, client timeout 2000 ms, medians of [runs] runs:
#   no client running: process start to the start of the client the program launches;
#   the same with the wait: a program stays attached to the segment without ever answering, so
#     the client is launched only after the whole client timeout (what every run cost before
#     the program learnt to tell that nobody can be reading);
#   running client: process start to the client's acknowledgement, and to the program's exit,
#     once with the stand-in built on this project's class and once with it written as a plain
#     Qt program (QSharedMemory alone);
#   squatted keys: another local user (nobody, when run as root; else the user's own objects
#     left open to all) holds a segment and a lock under the user's keys: process start to the
#     start of the client the program launches at once.
#   pairs: two programs with links of their own, started 0, 25 and 150 ms apart, with a plain
#     Qt client polling every 50 and every 500 ms, and started together with no client running
#     (the client one of them starts must take the other's link too): links delivered out of
#     all sent, and process start of the first to the client's acknowledgement of the second
#     link (with no client: to the first link the started client takes through the segment),
#     over the pairs that delivered both.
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

. "$(dirname "$0")/temp-home.sh"
SERVER_PID=
SQUAT_PID=
bench_cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
    [ -n "$SQUAT_PID" ] && kill "$SQUAT_PID" 2>/dev/null && wait "$SQUAT_PID" 2>/dev/null
}
bench_temp_home native $'openpref:1\nclientloc:'"$STUB"$'\ndefaultclienttimeout:'"$TIMEOUT_MS"$'\n'
export VLCLIENT_STUB_RECORD=$WORK/record
export VLCLIENT_STUB_TIMES=$WORK/launched
LINK="vlstudio://buildsrv:4900//Demo/dfct?recordID=12"

now() { date +%s%N; }

# Segment and lock under the keys Qt derives for the user's key, made by another user and open
# to all (or, without root, the user's own and open to all); the squatter waits for SIGTERM.
start_squat() {
    python3 - "$WORK/squat.ready" <<'PY' &
import ctypes, os, signal, sys, tempfile, hashlib
libc = ctypes.CDLL(None, use_errno=True)
libc.ftok.restype = ctypes.c_int
key = "wowkgsskuxdqemj_657378_%d" % os.getuid()
name = "".join(c for c in key if c.isascii() and c.isalpha()) + hashlib.sha1(key.encode()).hexdigest()
folder = os.environ.get("TMPDIR") or "/tmp"
keys = []
for prefix in ("qipc_sharedmemory_", "qipc_systemsem_"):
    path = os.path.join(folder.rstrip("/"), prefix + name)
    if not os.path.exists(path):
        os.close(os.open(path, os.O_CREAT | os.O_RDWR, 0o600))
    keys.append(libc.ftok(path.encode(), ord("Q")))
ready = open(sys.argv[1] + ".tmp", "w")  # opened before the user changes: the folder is private
if os.getuid() == 0:
    os.setgid(65534); os.setuid(65534)
IPC_CREAT, IPC_RMID = 0o1000, 0
shm = libc.shmget(keys[0], 4113, IPC_CREAT | 0o666)
sem = libc.semget(keys[1], 1, IPC_CREAT | 0o666)
signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM])
try:
    if shm < 0 or sem < 0:
        sys.exit("squat: objects under the keys exist already")
    ready.write("ready\n")
    ready.close()
    signal.sigwait([signal.SIGTERM])
finally:
    if shm >= 0:
        libc.shmctl(shm, IPC_RMID, None)
    if sem >= 0:
        libc.semctl(sem, 0, IPC_RMID)
PY
    SQUAT_PID=$!
    for _ in $(seq 200); do grep -qs ready "$WORK/squat.ready.tmp" && return 0; sleep 0.01; done
    echo "native-route.sh: the squatter did not start"; exit 1
}
stop_squat() { kill "$SQUAT_PID"; wait "$SQUAT_PID" 2>/dev/null; SQUAT_PID=; rm -f "$WORK/squat.ready.tmp"; }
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

# Microseconds from $1 (ns) to the $4th (default: first) "$2" line in file $3, waiting up to
# 20 s for it.
until_line() {
    for _ in $(seq 4000); do
        t=$(awk -v w="$2" -v n="${4:-1}" '$1 == w && ++seen == n {print $2; exit}' "$3" 2>/dev/null)
        [ -n "$t" ] && { echo $(((t - $1) / 1000)); return; }
        sleep 0.005
    done
}

: > "$WORK/none.us"; : > "$WORK/wait.us"; : > "$WORK/squat.us"
for kind in class plain; do : > "$WORK/ack-$kind.us"; : > "$WORK/exit-$kind.us"; done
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

    for kind in class plain; do
        if [ "$kind" = plain ]; then start_server --plain-qt; else start_server; fi
        rm -f "$WORK/served"
        start=$(now); "$APP" "$LINK" > /dev/null 2>&1; end=$(now)
        until_line "$start" ack "$WORK/served" >> "$WORK/ack-$kind.us"
        echo $(((end - start) / 1000)) >> "$WORK/exit-$kind.us"
        stop_server
    done

    start_squat
    rm -f "$WORK/launched"
    start=$(now); "$APP" "$LINK" > /dev/null 2>&1
    until_line "$start" start "$WORK/launched" >> "$WORK/squat.us"
    stop_squat
done

# Pairs: $1 gap (ms), $2 poll interval of the running client (ms; "none": no client running).
PAIR_LINES=()
run_pairs() {
    local gap=$1 poll=$2 sent=0 delivered=0 started=0 ack=$WORK/pair-ack.us
    : > "$ack"
    for round in $(seq "$RUNS"); do
        rm -f "$WORK/record" "$WORK/served" "$WORK/pair-pids"
        if [ "$poll" = none ]; then
            # The client the first program starts keeps serving, and records its answers.
            export VLCLIENT_STUB_OPTIONS="--plain-qt --poll-ms 50 --max-seconds 30 --times $WORK/served --pid-file $WORK/pair-pids"
        else
            start_server --plain-qt --poll-ms "$poll"
        fi
        start=$(now)
        "$APP" "${LINK}0$round" > /dev/null 2>&1 &
        first=$!
        [ "$gap" -gt 0 ] && sleep "$(awk -v g="$gap" 'BEGIN {printf "%.3f", g / 1000}')"
        "$APP" "${LINK}1$round" > /dev/null 2>&1
        wait "$first"
        sleep 0.1
        sent=$((sent + 2))
        both=$(awk -v a="${LINK}0$round" -v b="${LINK}1$round" \
            '($1 == "shm" || $1 == "arg") && ($2 == a || $2 == b)' "$WORK/record" | sort -u | wc -l)
        delivered=$((delivered + both))
        started=$((started + $(grep -c '^arg ' "$WORK/record")))
        if [ "$poll" = none ]; then
            [ "$both" = 2 ] && until_line "$start" ack "$WORK/served" 1 >> "$ack"
            unset VLCLIENT_STUB_OPTIONS
            for pid in $(cat "$WORK/pair-pids" 2>/dev/null); do kill "$pid" 2>/dev/null; done
            sleep 0.1
        else
            [ "$both" = 2 ] && until_line "$start" ack "$WORK/served" 2 >> "$ack"
            stop_server
        fi
    done
    PAIR_LINES+=("$(printf '  %-8s %-6s %3d of %3d delivered, %2d clients started, start to the answer %s ms' \
        "$gap ms" "$poll" "$delivered" "$sent" "$started" "$([ -s "$ack" ] && median < "$ack" | ms || echo -)")")
}
export VLCLIENT_STUB_TIMES=$WORK/launched
for poll in 50 500; do
    for gap in 0 25 150; do
        run_pairs "$gap" "$poll"
    done
done
run_pairs 0 none

none=$(median < "$WORK/none.us"); wait=$(median < "$WORK/wait.us")
echo "native route, client timeout $TIMEOUT_MS ms, medians of $RUNS runs (ms):"
echo "  no client: start to client start                 $(echo "$none" | ms)"
echo "  same with the wait (silent attached one):        $(echo "$wait" | ms)"
echo "  client with the class: start to acknowledgement $(median < "$WORK/ack-class.us" | ms)"
echo "  client with the class: start to exit            $(median < "$WORK/exit-class.us" | ms)"
echo "  plain Qt client: start to acknowledgement        $(median < "$WORK/ack-plain.us" | ms)"
echo "  plain Qt client: start to exit                   $(median < "$WORK/exit-plain.us" | ms)"
echo "  squatted keys: start to client start            $(median < "$WORK/squat.us" | ms)"
awk -v n="$none" -v t="$TIMEOUT_MS" 'BEGIN {printf "  no client, share of the timeout: %.1f %%\n", n / 10 / t}'
echo "pairs of links, $RUNS pairs each (gap, client poll ms; medians):"
printf '%s\n' "${PAIR_LINES[@]}"
