#!/usr/bin/env bash
# Checks what a Debian packager and a desktop would check: builds the Debian package from a
# built tree as the README says, and runs Debian's checker (lintian) on it, freedesktop's
# checker on its desktop entries and mandoc's on the manual page. Any error or warning of any of
# them fails (informational notes are shown, not counted).
#   scripts/test-package.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
[ -x "$build/app/vlurlredirector" ] || { echo "$build has no built program" >&2; exit 2; }
for tool in cpack lintian desktop-file-validate mandoc dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/vlpackage.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
findings=0

echo "== the package"
rm -f "$build"/vlurlredirector_*.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/vlurlredirector_*.deb)
cp "$deb" "$work/"
deb="$work/$(basename "$deb")"
chmod 644 "$deb"
dpkg-deb -f "$deb" Package Version Section Depends Recommends

echo "== lintian"
# lintian will not check packages as root: it runs as nobody then, on a copy nobody can read.
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work")
if ! (cd "$work" && "${as_user[@]}" lintian --pedantic --display-info --fail-on error,warning "$deb") >"$work/lintian.log" 2>&1; then
    findings=1
fi
cat "$work/lintian.log"
if grep -q '^[EW]: ' "$work/lintian.log"; then findings=1; fi

echo "== desktop-file-validate"
dpkg-deb -x "$deb" "$work/tree"
for entry in "$work"/tree/usr/share/applications/*.desktop; do
    echo "${entry#"$work"/tree}"
    desktop-file-validate "$entry" || findings=1
    grep '^Exec=' "$entry" | grep -qv '^Exec=/usr/bin/vlurlredirector ' && { echo "  Exec does not name /usr/bin/vlurlredirector"; findings=1; }
done

echo "== mandoc -T lint"
if ! mandoc -T lint -W warning "$root/packaging/vlurlredirector.1"; then findings=1; fi
zcat "$work/tree/usr/share/man/man1/vlurlredirector.1.gz" | cmp -s - "$root/packaging/vlurlredirector.1" ||
    { echo "the packaged manual page is not the source's"; findings=1; }

if [ "$findings" -ne 0 ]; then
    echo "package check FAILED" >&2
    exit 1
fi
echo "package check passed: $(basename "$deb")"
