# Sourced: compiler, linker and run-time settings of the sanitizer build. CMake reads
# CXXFLAGS/LDFLAGS when it configures a new tree. Line tables only (-g1): enough for the
# reports' stack traces, and the build is much quicker than with full debug information.
sanitize_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CXXFLAGS="${CXXFLAGS:-} -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# LLVM's linker (scripts/setup.sh installs it): a third of GNU ld's CPU time on the instrumented
# test programs, the largest links of CI's build.
export LDFLAGS="${LDFLAGS:-} -fsanitize=address,undefined -fuse-ld=lld"
# The libraries and the test programs compile in batches (unity build): a quarter of the
# compile time of one run per file.
export CMAKE_ARGS="${CMAKE_ARGS:-} -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DEXH_UNITY_BUILD=ON"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Leaks inside Qt, fontconfig and other system libraries only; each entry says why. Thread-
# local storage is not scanned: with it, the checker itself crashes on programs whose threads
# hold GLib's dynamic thread-local data (GCC 12's runtime on Debian 12).
export LSAN_OPTIONS="suppressions=$sanitize_root/scripts/lsan.supp:print_suppressions=0:use_tls=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
