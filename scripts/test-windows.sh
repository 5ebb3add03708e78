#!/usr/bin/env bash
# The Windows side of the test command: builds the libraries without Qt
# (platform, core, update with libcurl, install with libzip) and their
# suites as Windows programs with mingw-w64, and runs them under Wine in a
# fresh prefix inside the build folder, so the Win32 implementations meet
# the Windows functions themselves. libcurl, libzip and bzip2 are built from
# Debian's source into the build folder on its first configure
# (cmake/QxThirdParty.cmake). The FTP server of the update and install
# suites runs on the Linux side (tests/support/linux_program.h).
#   scripts/test-windows.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QX_WIN_TEST_BUILD:-$root/build-win-test}}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DQX_BUILD_UI=ON -DQX_BUILD_NETWORK=ON -DQX_BUILD_INSTALL=ON

# The suites' own tests name this prefix (cmake/QxWineTests.cmake); it is
# created anew by the first test of the run.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
rm -rf "$WINEPREFIX"
# Stop this prefix's wineserver when done, whatever the outcome.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

ctest --test-dir "$build" --output-on-failure --timeout 300
