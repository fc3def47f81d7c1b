#!/usr/bin/env bash
# Installs the Debian packages a task needs, skipping the ones already present.
#   scripts/install-deps.sh [demo|test|all] [package...]
#   demo   what building the program and the stand-ins needs (no tests, no lint)
#   test   the demo's packages plus the test suite's: GoogleTest, the desktop and display tools,
#          the sanitizer runtime, clang-format and clang-tidy, the package checkers
#   all    (the default) the test packages plus the benchmarks' libraries
# Packages given after that are installed too (chromium for the desktop test, say).
set -euo pipefail
demo=(cmake g++ make pkg-config qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libssl-dev
      python3 xdg-utils qttranslations5-l10n)
test=("${demo[@]}" googletest libgtest-dev libgmock-dev desktop-file-utils xvfb xauth imagemagick locales
      clang clang-format clang-tidy libclang-rt-14-dev ncompress man-db libnss-wrapper xdotool libglib2.0-bin
      dpkg-dev lintian mandoc weston qtwayland5)
all=("${test[@]}" libbenchmark-dev zlib1g-dev)
case "${1:-all}" in
demo) pkgs=("${demo[@]}"); shift ;;
test) pkgs=("${test[@]}"); shift ;;
all) pkgs=("${all[@]}"); [ $# -eq 0 ] || shift ;;
*) pkgs=("${all[@]}") ;;  # only extra packages given: everything, as before
esac
pkgs+=("$@")
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing with apt-get: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
