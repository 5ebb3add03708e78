#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the utility.
#   scripts/run.sh                 against the bundled demo update server
#   scripts/run.sh --server H:P    against an update server you name
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QX_RUN_BUILD:-$root/build-run}
server=""
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server=${2:?host:port}; shift 2 ;;
    *) echo "usage: scripts/run.sh [--server host:port]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF

if [ -z "$server" ]; then
  if [ -x "$root/demo/start-demo.sh" ]; then
    # Starts the demo FTP server and the demo POS drive; exports
    # QX_UPDATE_SERVER and WINEPREFIX for the utility.
    # shellcheck source=/dev/null
    source "$root/demo/start-demo.sh"
  else
    echo "run: the bundled demo update server is not part of this build yet;" >&2
    echo "     the utility starts against the default server (use --server host:port)." >&2
  fi
else
  export QX_UPDATE_SERVER="$server"
fi

# Without a display, start a virtual one with a tray host.
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  sleep 1
  trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
  echo "run: no display found; started Xvfb on $DISPLAY with a tray host."
fi

"$build/bin/qx_update" "$@"
