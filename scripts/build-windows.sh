#!/usr/bin/env bash
# The Windows build: qx_update.exe (the Win32 windows, one static file) and
# its installer qx_update-setup.exe, cross-built with mingw-w64 and NSIS
# into <build-dir>/bin/ (default build-win/). libcurl, libzip and bzip2 are
# built from Debian's source on the first run (a few minutes), then cached.
#   scripts/build-windows.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win}

"$root/scripts/install-deps.sh"
# The toolchain runs probes under Wine: in a prefix of the build folder.
mkdir -p "$build"
export WINEPREFIX=${WINEPREFIX:-$(cd "$build" && pwd)/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
"$root/scripts/build.sh" "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF
echo "build-windows: $build/bin/qx_update-setup.exe (installer) and $build/bin/qx_update.exe"
