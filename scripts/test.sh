#!/usr/bin/env bash
# The whole test suite on a fresh Debian 12 machine: packages, the normal build (gcc), the
# sanitizer build (clang, AddressSanitizer and UndefinedBehaviorSanitizer, which also holds the
# fuzz targets), every test of both, the format check and clang-tidy over every translation
# unit, the desktop test, the package checks and a short run of every fuzz target.
#
# The builds and clang-tidy keep the processors busy; the test runs mostly wait on timers and
# processes. So the waiting steps run in the background beside the busy ones: the normal tree's
# tests, desktop test and package checks beside the sanitizer build, the sanitizer tree's tests
# beside clang-tidy. Each background step writes a log that is printed when the step is
# collected; every step's exit status counts, and the command fails when any step failed.
#   VL_FUZZ_SECONDS   seconds per fuzz target (default 10)
#   VL_TEST_LOGS      folder for the step logs (default: a new temporary folder, kept)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The desktop test's browser too: installed now, not by a step in the background.
"$root/scripts/install-deps.sh" chromium
export QT_QPA_PLATFORM=offscreen
# Qt keeps some process-wide objects until exit; leak reports of those are noise, and the test
# lists are read from the test programs at build time, so this must hold for the build too.
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
jobs=$(nproc)
# Most tests sleep on timers or wait for a child program: more of them at once than there are
# processors keeps the run short without starving any of them.
test_jobs=$((jobs * 2))
logs=${VL_TEST_LOGS:-$(mktemp -d /tmp/vl-test-logs.XXXXXX)}
mkdir -p "$logs"
start_time=$(date +%s)

failed=()
declare -A step_pid=()

elapsed() { echo "$(($(date +%s) - start_time)) s"; }

# Processor seconds (user + system) of the finished children of this shell so far: a foreground
# step's share is the difference across it. A background step's time counts when the shell
# reaps it, so it may land in the figure of the foreground step then running; the total at the
# end is exact.
children_cpu_now=0
children_cpu() {
    # times runs in this shell (a command substitution would count its own children only).
    times >"$logs/.times"
    children_cpu_now=$(awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; i++) { split($i, p, "m"); total += p[1] * 60 + p[2] }
        printf "%d", total }' "$logs/.times")
}

# A step in the foreground, its output shown as it comes.
run_step() {
    local name=$1
    shift
    echo "== $name (at $(elapsed))"
    local cpu_before
    children_cpu
    cpu_before=$children_cpu_now
    if "$@"; then
        children_cpu
        echo "== $name: done (at $(elapsed), $((children_cpu_now - cpu_before)) processor seconds)"
        return 0
    fi
    echo "== $name: FAILED (at $(elapsed))" >&2
    failed+=("$name")
    return 1
}

# A step in the background, its output into its log. Job control puts it in a process group of
# its own, so that an early end of this script can stop it with everything it started.
start_step() {
    local name=$1
    shift
    echo "== $name: started in the background (at $(elapsed)), log $logs/$name.log"
    set -m
    "$@" >"$logs/$name.log" 2>&1 </dev/null &
    step_pid[$name]=$!
    set +m
}

# Waits for a background step, prints its log and records its outcome.
collect_step() {
    local name=$1 rc=0 cpu_before
    children_cpu
    cpu_before=$children_cpu_now
    wait "${step_pid[$name]}" || rc=$?
    children_cpu
    unset "step_pid[$name]"
    echo "== $name: log"
    cat "$logs/$name.log"
    if [ $rc -eq 0 ]; then
        echo "== $name: done (at $(elapsed), $((children_cpu_now - cpu_before)) processor seconds)"
    else
        echo "== $name: FAILED with status $rc (at $(elapsed))" >&2
        failed+=("$name")
    fi
}

stop_background_steps() {
    local name
    for name in "${!step_pid[@]}"; do
        kill -TERM -- "-${step_pid[$name]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap stop_background_steps EXIT
# A signal ends the command through the exit trap, background steps included (they sit in
# process groups of their own, so a signal to this one's group does not reach them).
trap 'exit 130' INT
trap 'exit 143' TERM HUP

finish() {
    trap - EXIT
    children_cpu
    echo "== test command: $(elapsed) in all, $children_cpu_now processor seconds; step logs in $logs"
    if [ ${#failed[@]} -ne 0 ]; then
        echo "FAILED: ${failed[*]}" >&2
        exit 1
    fi
    echo "all steps passed"
    exit 0
}

# Collects what is running and ends the command: for a build that failed, whose later steps
# cannot run.
abort() {
    local name
    for name in "${!step_pid[@]}"; do
        collect_step "$name"
    done
    finish
}

ctest_run() {
    ctest --test-dir "$1" --output-on-failure --parallel "$test_jobs" --timeout 120
}

# The normal tree's tests, then the steps that install from it (they share its install
# manifest, so one after the other): the desktop end to end and the package checks.
normal_tree_checks() {
    local rc=0
    echo "== tests in build"
    ctest_run "$root/build" || rc=1
    # End to end on a desktop: the installed program, xdg-open and a real browser under Xvfb.
    echo "== desktop test"
    env -u ASAN_OPTIONS "$root/scripts/test-desktop.sh" "$root/build" || rc=1
    # The Debian package: built from the tree, then lintian, desktop-file-validate and mandoc.
    echo "== package checks"
    if [ -x "$root/scripts/test-package.sh" ]; then
        "$root/scripts/test-package.sh" "$root/build" || rc=1
    elif [ -e "$root/scripts/test-package.sh" ]; then
        echo "scripts/test-package.sh is not executable" >&2
        rc=1
    else
        echo "(no scripts/test-package.sh in this tree)"
    fi
    return $rc
}

# Debug information of line tables only (gcc -g1, clang -gline-tables-only): what a backtrace
# and a sanitizer report print, function, file and line, without the types and variables of full
# -g, which cost a fifth to a quarter of the compile time and more of the link time, and which
# nothing in this command reads.
gcc_flags="-O2 -g1 -DNDEBUG"
clang_flags="-O2 -gline-tables-only -DNDEBUG"

# clang: with the sanitizers it compiles this code in half the time gcc takes, and the fuzz
# targets need it; so the one sanitizer tree serves the tests and the fuzzing. (The normal tree
# stays with gcc: two compilers' warnings and code generation instead of one.)
sanitizer_build() {
    "$root/scripts/build.sh" build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DVL_SANITIZE=ON -DVL_BUILD_FUZZ=ON \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$clang_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$clang_flags"
}

run_step "build" "$root/scripts/build.sh" build -DVL_SANITIZE=OFF \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$gcc_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$gcc_flags" || abort
start_step "normal-tree-checks" normal_tree_checks

run_step "sanitizer build" sanitizer_build || abort
start_step "tests-in-build-asan" ctest_run "$root/build-asan"

# The formatting and clang-tidy's bugprone checks over the normal build's compile database.
run_step "lint" env LINT_JOBS="$jobs" "$root/scripts/lint.sh" "$root/build" || true

# A short run of every fuzz target, so that regressions on untrusted input show; built in the
# sanitizer tree already. The fuzzers keep their own sanitizer settings (leak checks on).
run_step "fuzz targets, ${VL_FUZZ_SECONDS:-10} s each" env -u ASAN_OPTIONS -u UBSAN_OPTIONS \
    VL_FUZZ_BUILD_DIR="$root/build-asan" VL_FUZZ_JOBS="$jobs" VL_FUZZ_PARALLEL="$jobs" \
    "$root/scripts/fuzz.sh" "${VL_FUZZ_SECONDS:-10}" || true

collect_step "normal-tree-checks"
collect_step "tests-in-build-asan"
finish
