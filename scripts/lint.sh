#!/usr/bin/env bash
# Format check and clang-tidy over the project's own C++ sources.
# Usage: scripts/lint.sh <build-dir>   (a configured tree: its compile_commands.json is read)
# Exits non-zero if any file is not formatted as .clang-format says or clang-tidy warns.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ] || [ ! -f "$1/compile_commands.json" ]; then
    echo "usage: $0 <build-dir with compile_commands.json>" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
jobs=${LINT_JOBS:-$(nproc)}
folders='foundation|hyperlink|protocol|ui|app|tools|tests|bench|fuzz'
# Written by scripts/gen_unicode_tables.py, not by hand.
generated='^foundation/CVLStringUnicodeTables\.cpp$'

status=0
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -E "^($folders)/" | grep -Ev "$generated")
echo "lint: clang-format over ${#sources[@]} files"
if ! printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 16 clang-format --dry-run -Werror; then
    echo "lint: formatting differs from .clang-format (run clang-format -i on the files above)" >&2
    status=1
fi

# clang-tidy reads the compile database of the build, without its precompiled headers: those are
# the compiler's own format (gcc's cannot be read by clang), and every source must stand without
# the headers they force in.
lintdb=$build/lint-compile-db
mkdir -p "$lintdb"
sed -E 's/ -Winvalid-pch//g; s/ (-Xclang )?-include(-pch)? (-Xclang )?[^ "]*cmake_pch\.hxx(\.[a-z]+)?//g' \
    "$build/compile_commands.json" >"$lintdb/compile_commands.json" ||
    { echo "lint: could not prepare the compile database" >&2; exit 2; }

# The translation units of the compile database that are the project's own (not moc/uic output).
unit_regex="^$root/($folders)/.*\\.cpp\$"
echo "lint: clang-tidy over $(grep -cE "\"file\": \"$root/($folders)/" "$lintdb/compile_commands.json") translation units"
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if [ -n "$tidy" ]; then
    "$tidy" -quiet -p "$lintdb" -j "$jobs" "$unit_regex" >"$build/clang-tidy.log" 2>&1
    rc=$?
else
    grep -oE "\"file\": \"$root/($folders)/[^\"]*\\.cpp\"" "$lintdb/compile_commands.json" | cut -d'"' -f4 |
        xargs -P "$jobs" -n 4 clang-tidy -quiet -p "$lintdb" >"$build/clang-tidy.log" 2>&1
    rc=$?
fi
# run-clang-tidy always asks for colour; the codes would split the words matched below.
sed -i 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log"
if [ $rc -ne 0 ] || grep -qE '(warning|error): ' "$build/clang-tidy.log"; then
    grep -E '(warning|error): ' "$build/clang-tidy.log" | sed "s|^$root/||" | sort -u >&2
    echo "lint: clang-tidy reported problems (full log: $build/clang-tidy.log)" >&2
    status=1
fi
[ $status -eq 0 ] && echo "lint: clean"
exit $status
