#!/usr/bin/env bash
# The test command: installs what is missing, builds with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs every suite, then a short run of each
# fuzz target (QX_FUZZ_SECONDS each, default 10).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QX_TEST_BUILD:-$root/build-test}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --timeout 300 -j2
"$root/scripts/test-windows.sh"

# Nine targets at 10 s each: a minute and a half of fuzzing.
"$root/scripts/fuzz.sh" "${QX_FUZZ_SECONDS:-10}"
