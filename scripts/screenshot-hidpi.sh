#!/usr/bin/env bash
# A picture of the real program's preferences dialog at a scale of 2, as a high-DPI desktop
# shows it: the built program is started with "vlstudio://config" on a virtual X display of its
# own with QT_SCALE_FACTOR=2 and a throw-away home (first run: no settings yet), and the whole
# screen is saved once the dialog is up. Nothing outside the temporary folder is touched.
#   scripts/screenshot-hidpi.sh BUILD_DIR OUT.png
# Needs Xvfb, xdotool and ImageMagick's import. Exit status 0 when the picture was written.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT.png" >&2; exit 2; }
program=$(realpath -m "$1")/app/vlurlredirector
out=$(realpath -m "$2")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/vlhidpi.XXXXXX)
xvfb_pid=
app_pid=
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    for pid in $app_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "FAIL: $*" >&2; exit 1; }

# A session of its own: no settings, no session bus, nothing of the caller's desktop.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/run/no-bus
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_AUTO_SCREEN_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

# A display reachable only through its local socket; -displayfd says when it accepts clients.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The dialog's window, once it is mapped (polled: no window manager runs to wait on).
dialog_window() {
    { xdotool search --onlyvisible --name '^Corvane ALM URL Redirector$' 2>/dev/null || true; } | head -n 1
}

# A server that refuses the first connection (still setting up, or briefly overloaded) is asked
# again: the program then ends at once with its one-line display message.
window=
for attempt in 1 2 3; do
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 "$program" vlstudio://config >"$work/app.out" 2>"$work/app.err" &
    app_pid=$!
    for _ in $(seq 150); do
        window=$(dialog_window)
        [ -n "$window" ] && break
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] && break
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    echo "attempt $attempt: no dialog; the program said: $(cat "$work/app.err")" >&2
    sleep 0.5
done
[ -n "$window" ] || fail "the preferences dialog did not show"

# Painted once mapped; a moment for the first frame, then the whole screen (again when the
# server refuses the picture).
sleep 1
for attempt in 1 2 3; do
    import -window root "$out" 2>"$work/import.err" && break
    echo "attempt $attempt: $(cat "$work/import.err")" >&2
    sleep 0.5
done
[ -s "$out" ] || fail "no picture taken"
geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry:/ {print $2}')
echo "dialog ${geometry:-of unknown size} at scale 2; picture written to $out"
