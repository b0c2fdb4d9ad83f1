#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# (or $BUILD_DIR) and runs every ctest case there; a sanitizer report fails its test.
# Extra arguments go to ctest (for example -R test_net). The same as ./scripts/test.sh, whose
# default it is.
set -euo pipefail
SANITIZE=1 exec "$(cd "$(dirname "$0")" && pwd)/test.sh" "$@"
