#!/bin/sh
# Installs the build into a temporary prefix whose bin folder is not on PATH and checks what a
# desktop needs to reach the redirector: the files, valid desktop entries naming the program by
# its full path, the scheme registration, the program answering a link handed to xdg-open, and
# an uninstall that leaves nothing behind, not even the folders it made. Before that, a prefix
# whose path the desktop entries must quote; after it, the scheme removal on its own, against
# the ways users keep their lists. The build's own install records are put back at the end.
# Usage: test_install.sh <build-dir>
set -eu
build=$1
script_dir=$(cd "$(dirname "$0")" && pwd)
register="$script_dir/../../packaging/register-scheme.sh"
work=$(mktemp -d /tmp/vlinstall.XXXXXX)
records="install_manifest.txt install_created_dirs.txt"
for r in $records; do [ ! -f "$build/$r" ] || cp -p "$build/$r" "$work/$r.saved"; done
restore() {
    for r in $records; do
        if [ -f "$work/$r.saved" ]; then mv -f "$work/$r.saved" "$build/$r"; else rm -f "$build/$r"; fi
    done
    rm -rf "$work"
}
trap restore EXIT
rm -f "$build/install_created_dirs.txt"
prefix="$work/prefix"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_DATA_DIRS="$prefix/share:/usr/share"
mkdir -p "$HOME"
case ":$PATH:" in *":$prefix/bin:"*) echo "the prefix must not be on PATH" >&2; exit 1 ;; esac

fail() { echo "FAIL: $*" >&2; exit 1; }

install_to() {
    cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
}
uninstall() {
    cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "uninstall"; }
    [ ! -e "$1" ] || fail "left after uninstall: $(find "$1" | head -5)"
}

# A path with a reserved character is quoted in Exec ("$" as \$ inside the quotes, the
# backslash doubled in the value). xdg-open's own fallback cannot read quoted Exec lines (nor
# XDG_DATA_DIRS with blanks), so GIO, as GNOME and most desktops use it, starts this one.
quoted="$work/user\$prefix"
VL_SKIP_SCHEME_REGISTRATION=1 install_to "$quoted"
exec_path="\"$(printf '%s' "$quoted" | sed 's/\$/\\\\$/g')/bin/vlurlredirector\""
for entry in "vlurlredirector.desktop:%u" "vlurlredirector-preferences.desktop:vlstudio://config"; do
    file="$quoted/share/applications/${entry%%:*}"
    grep -qxF "Exec=$exec_path ${entry#*:}" "$file" || fail "Exec line: $(grep ^Exec "$file")"
done
desktop-file-validate "$quoted/share/applications/"*.desktop || fail "desktop-file-validate (quoted path)"
if command -v gio >/dev/null 2>&1; then
    # GIO leaves the program running on its own, its version box waiting for a person: the
    # text is read from the file it writes to, and the program is ended by its path.
    QT_QPA_PLATFORM=offscreen timeout 5 gio launch "$quoted/share/applications/vlurlredirector.desktop" \
        vlstudio://print_version >"$work/gio.out" 2>&1 || true
    i=0
    until grep -q '2026.2.0 Build 05' "$work/gio.out" || [ $i -ge 50 ]; do sleep 0.1; i=$((i + 1)); done
    for p in /proc/[0-9]*; do
        if [ "$(readlink "$p/exe" 2>/dev/null)" = "$quoted/bin/vlurlredirector" ]; then kill "${p#/proc/}" 2>/dev/null || true; fi
    done
    grep -q '2026.2.0 Build 05' "$work/gio.out" || fail "GIO did not start the program at a quoted path: $(cat "$work/gio.out")"
fi
uninstall "$quoted"

install_to "$prefix"
for f in bin/vlurlredirector share/applications/vlurlredirector.desktop \
         share/applications/vlurlredirector-preferences.desktop \
         share/icons/hicolor/16x16/apps/vlurlredirector.png share/icons/hicolor/48x48/apps/vlurlredirector.png \
         share/icons/hicolor/256x256/apps/vlurlredirector.png share/icons/hicolor/scalable/apps/vlurlredirector.svg \
         share/man/man1/vlurlredirector.1.gz share/doc/vlurlredirector/copyright \
         share/doc/vlurlredirector/changelog.gz; do
    [ -e "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/vlurlredirector" ] || fail "program not executable"
apps="$prefix/share/applications"
grep -qxF "Exec=$prefix/bin/vlurlredirector %u" "$apps/vlurlredirector.desktop" ||
    fail "Exec line: $(grep ^Exec "$apps/vlurlredirector.desktop")"
grep -qxF "Exec=$prefix/bin/vlurlredirector vlstudio://config" "$apps/vlurlredirector-preferences.desktop" ||
    fail "preferences Exec line: $(grep ^Exec "$apps/vlurlredirector-preferences.desktop")"
grep -qx 'MimeType=x-scheme-handler/vlstudio;' "$apps/vlurlredirector.desktop" || fail "MimeType line"
grep -qx 'StartupNotify=false' "$apps/vlurlredirector.desktop" || fail "StartupNotify"
if grep -qx 'NoDisplay=true' "$apps/vlurlredirector-preferences.desktop"; then fail "preferences entry hidden"; fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$apps/vlurlredirector.desktop" "$apps/vlurlredirector-preferences.desktop" ||
        fail "desktop-file-validate"
fi
if command -v xdg-mime >/dev/null 2>&1; then
    handler=$(xdg-mime query default x-scheme-handler/vlstudio)
    [ "$handler" = vlurlredirector.desktop ] || fail "xdg-mime names '$handler'"
fi
if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$prefix/share/man/man1/vlurlredirector.1.gz" 2>/dev/null | grep -q 'EXIT STATUS' ||
        fail "man page does not format"
fi

# The version box waits for a person; its text is on standard error at once.
export QT_QPA_PLATFORM=offscreen
out=$(timeout 3 "$prefix/bin/vlurlredirector" vlstudio://print_version 2>&1 || true)
echo "$out" | grep -q '2026.2.0 Build 05' || fail "version text not shown: $out"

# Through the desktop's opener, as a browser hands a link on, with PATH as a session has it.
if command -v xdg-open >/dev/null 2>&1; then
    out=$(DISPLAY=${DISPLAY:-:0} timeout 3 xdg-open 'vlstudio://print_version' 2>&1 || true)
    echo "$out" | grep -q '2026.2.0 Build 05' || fail "xdg-open did not reach the redirector: $out"
fi

uninstall "$prefix"
if [ -f "$XDG_CONFIG_HOME/mimeapps.list" ] && grep -q 'vlstudio=vlurlredirector' "$XDG_CONFIG_HOME/mimeapps.list"; then
    fail "scheme still registered after uninstall"
fi

# The scheme removal on its own.
other='x-scheme-handler/http=firefox.desktop;'
ours='x-scheme-handler/vlstudio=vlurlredirector.desktop;'
check_unregister() { # name, how the list is kept (file|symlink), list before, list expected after
    rm -rf "$XDG_CONFIG_HOME" "$work/dotfiles"
    mkdir -p "$XDG_CONFIG_HOME" "$work/dotfiles"
    list="$XDG_CONFIG_HOME/mimeapps.list"
    if [ "$2" = symlink ]; then
        printf '%s' "$3" >"$work/dotfiles/mimeapps.list"
        ln -s "$work/dotfiles/mimeapps.list" "$list"
    else
        printf '%s' "$3" >"$list"
    fi
    sh "$register" unregister "$work/no-datadir" || fail "$1: unregister failed"
    if [ "$2" = symlink ]; then
        [ -L "$list" ] || fail "$1: the list is no longer a symbolic link"
    fi
    [ "$(cat "$list")" = "$(printf '%s' "$4")" ] || fail "$1: the list reads '$(cat "$list")'"
}
check_unregister "only our line" file "[Default Applications]
$ours
" "[Default Applications]"
check_unregister "a lone line without a section" file "$ours" ""
check_unregister "symbolic link" symlink "[Default Applications]
$other
$ours
" "[Default Applications]
$other"
check_unregister "other handlers on our line stay" file "[Added Associations]
x-scheme-handler/vlstudio=other.desktop;vlurlredirector.desktop;
" "[Added Associations]
x-scheme-handler/vlstudio=other.desktop;"
check_unregister "someone else's choice" file "[Default Applications]
x-scheme-handler/vlstudio=other.desktop;
" "[Default Applications]
x-scheme-handler/vlstudio=other.desktop;"
echo "install test passed"
