#!/bin/sh
# Registers (or removes) the redirector as the desktop's handler of vlstudio:// links.
# Usage: register-scheme.sh register|unregister [DATADIR]
# DATADIR is the share folder that holds applications/vlurlredirector.desktop.
# Missing desktop tools are not an error: there is then nothing to register with.
set -u
action=${1:-register}
datadir=${2:-}
entry=vlurlredirector.desktop
scheme=x-scheme-handler/vlstudio

case "$action" in
register | unregister) ;;
*)
    echo "usage: $0 register|unregister [DATADIR]" >&2
    exit 2
    ;;
esac

apps="$datadir/applications"
if [ -n "$datadir" ] && [ -d "$apps" ]; then
    if [ "$action" = unregister ] && ! ls "$apps"/*.desktop >/dev/null 2>&1; then
        # The cache only ever listed our entries: it goes with them.
        rm -f "$apps/mimeinfo.cache"
    elif command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$apps" 2>/dev/null || true
    fi
fi

# The user's explicit choice, on top of the desktop database's.
if [ "$action" = register ]; then
    if command -v xdg-mime >/dev/null 2>&1; then
        xdg-mime default "$entry" "$scheme" 2>/dev/null || true
    fi
    exit 0
fi

# xdg-mime can set a default but not withdraw one: the entry is taken out of the user's list
# by hand. Other handlers on the same line stay; a line left with none goes. A list that is a
# symbolic link (a dotfiles repository, say) stays one: its target is what gets edited.
list="${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list"
[ -f "$list" ] || exit 0
target=$list
if [ -L "$list" ]; then
    target=$(readlink -f -- "$list") || exit 0
fi
grep -q "^$scheme=" "$target" || exit 0
tmp="$target.vlurlredirector.$$"
if awk -v key="$scheme=" -v entry="$entry" '
    index($0, key) == 1 {
        n = split(substr($0, length(key) + 1), handlers, ";")
        kept = ""
        for (i = 1; i <= n; i++)
            if (handlers[i] != "" && handlers[i] != entry)
                kept = kept handlers[i] ";"
        if (kept != "")
            print key kept
        next
    }
    { print }' "$target" >"$tmp"; then
    # Same mode as before; then the one rename that replaces the file's contents at once.
    chmod "$(stat -c %a -- "$target" 2>/dev/null || stat -f %Lp -- "$target")" "$tmp" 2>/dev/null
    mv -f -- "$tmp" "$target" || rm -f -- "$tmp"
else
    rm -f -- "$tmp"
fi
exit 0
