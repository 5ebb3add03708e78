#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the utility
# against a demo store (a Vintaro POS drive in a demo Wine prefix).
#   scripts/run.sh                    against the bundled demo update server
#   scripts/run.sh --server H:P       against an update server you name
#   scripts/run.sh [...] -- /DEBUG    parameters after -- go to the utility
# Quitting the utility ("&Quit", then Yes) stops the demo server too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QX_RUN_BUILD:-$root/build-run}
server=""
utility_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server=${2:?host:port}; shift 2 ;;
    --) shift; utility_args=("$@"); break ;;
    *) echo "usage: scripts/run.sh [--server host:port] [-- utility parameters]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh"
# The demo's own signing key pair, made here once per build folder and never
# kept in the repository: the build carries its public key, the demo server
# offers a control file signed with its secret key (demo/start-demo.sh).
demo_key="$build/demo-key"
if [ ! -s "$demo_key/demo-secret.key" ] || [ ! -s "$demo_key/demo-public.key" ]; then
  rm -rf "$demo_key"
  mkdir -p -m 700 "$demo_key"
  /usr/bin/python3 "$root/scripts/sign_update.py" keygen \
    --secret-key "$demo_key/demo-secret.key" --public-key "$demo_key/demo-public.key" >/dev/null
fi
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF \
  -DQX_UPDATE_PUBLIC_KEY="$(tr -d '\n' <"$demo_key/demo-public.key")"

xvfb_pid=""
wm_pid=""
compositor_pid=""
trayer_pid=""
demo_server_pid=""
cleanup() {
  if declare -F demo_stop >/dev/null; then demo_stop; fi
  # What runs on the display goes before the display itself.
  local pid
  for pid in "$trayer_pid" "$compositor_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The demo store, the utility's own folder and (without --server) the demo
# update server; exports QX_UPDATE_SERVER and WINEPREFIX, sets qx_exe.
# shellcheck source=../demo/start-demo.sh
source "$root/demo/start-demo.sh"

# Qt keeps its per-user runtime files there; a bare root shell has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$build/demo/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

# Without a display, start a virtual one as an operator's desktop: a window
# manager (title bars, the close and minimise boxes), a compositor (window
# opacity, so the fade to the tray shows) and a tray host.
if [ -z "${DISPLAY:-}" ]; then
  displayfd=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$displayfd" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$displayfd")"
  rm -f "$displayfd"
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  picom --backend xrender --config /dev/null >/dev/null 2>&1 &
  compositor_pid=$!
  # The tray host docks once the window manager manages the screen.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  trayer --edge bottom --align right --widthtype request --height 24 \
    --transparent false --tint 0xc0c0c0 >/dev/null 2>&1 &
  trayer_pid=$!
  export QT_QPA_PLATFORM=xcb
  echo "run: no display found; started Xvfb on $DISPLAY with a window manager,"
  echo "     a compositor and a tray host."
  echo "     To see the screen: DISPLAY=$DISPLAY import -window root screen.png"
fi

echo "run: starting $qx_exe"
status=0
"$qx_exe" ${utility_args[@]+"${utility_args[@]}"} || status=$?
echo "run: the utility ended (status $status)."
exit "$status"
