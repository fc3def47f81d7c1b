# Sourced by the bench scripts: a throw-away work folder with a home of its own, so that a run
# never reads or writes the user's settings, and a stand-in browser launcher.
#
#   bench_temp_home NAME SETTINGS
#       WORK: a new folder /tmp/vlbench-NAME.XXXXXX; HOME (exported): WORK/home, holding
#       .molvar/vlurlredirector.conf holding exactly the text SETTINGS (e.g. $'openpref:2\n');
#       QT_QPA_PLATFORM=offscreen. At exit the caller's bench_cleanup (when it defines one) runs
#       first, then WORK is removed.
#   bench_fake_browser
#       WORK/bin/xdg-open, first on PATH: writes the time it was called (date +%s%N) to
#       WORK/opened and the address it got to WORK/opened-url.

bench_temp_home() {
    WORK=$(mktemp -d "/tmp/vlbench-$1.XXXXXX") || { echo "bench: no temporary folder" >&2; exit 1; }
    trap bench_temp_home_exit EXIT
    export QT_QPA_PLATFORM=offscreen
    export HOME=$WORK/home
    mkdir -p "$HOME/.molvar"
    printf '%s' "$2" > "$HOME/.molvar/vlurlredirector.conf"
}

bench_temp_home_exit() {
    if declare -F bench_cleanup > /dev/null; then
        bench_cleanup
    fi
    rm -rf "$WORK"
}

bench_fake_browser() {
    mkdir -p "$WORK/bin"
    cat > "$WORK/bin/xdg-open" <<EOS
#!/bin/sh
date +%s%N > "$WORK/opened"
echo "\$1" > "$WORK/opened-url"
EOS
    chmod +x "$WORK/bin/xdg-open"
    export PATH=$WORK/bin:$PATH
}
