#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test headless.
# By default it builds with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/):
# every test runs once, instrumented, and a sanitizer report fails its test. That is CI's test
# build: a plain and a sanitizer build together would not fit CI's hour on two cores.
# SANITIZE=0 builds and tests the plain tree (build/) instead. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
if [[ "${SANITIZE:-1}" != 0 ]]; then
  export BUILD_DIR=${BUILD_DIR:-$root/build-sanitize}
  source "$root/scripts/sanitize-env.sh"
fi
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
cd "$build"
# Half again as many test programs as cores: an instrumented test keeps a core busy about a
# third of its time (the rest it waits for timers, replies and its helper processes).
ctest --output-on-failure -j "$(( $(nproc) + $(nproc) / 2 ))" "$@"
