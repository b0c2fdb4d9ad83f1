#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# (or $BUILD_DIR) and runs every ctest case there. Any sanitizer report fails its test.
# Extra arguments go to ctest (for example -R test_net).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build-sanitize}
source "$root/scripts/sanitize-env.sh"
exec "$root/scripts/test.sh" "$@"
