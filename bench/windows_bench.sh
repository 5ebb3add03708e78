#!/usr/bin/env bash
# The Windows program (Win32 windows, cross-built) under Wine beside the Qt
# build on Linux, in one run on one virtual display with a tray host:
#   size    the executable as shipped (Windows: qx_update.exe, static, one
#           file; Linux: qx_update plus the Qt libraries it loads, which a
#           machine without Qt would have to be given);
#   start   from process start to the window mapped on the display, timed
#           by bench/launch_until_mapped.c from an X event; one untimed
#           warm-up each, then RUNS runs each, alternating; medians. The
#           Windows figure runs with the prefix's Wine server already up,
#           as it is on a desktop where other Windows programs run;
#   memory  resident set once idle in the tray (the start-up check found
#           the demo store current and hid the window): the Windows
#           program's own process, and beside it what Wine's server and
#           desktop process hold (shared by every Windows program).
# Both run against the demo update server with a current demo store.
#
#   bench/windows_bench.sh <Windows build> <Linux build>   (both Release)
# Environment: RUNS (default 7).
# The last lines are machine-readable: "figure <name> <windows> <linux> <unit>".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win_build=$(cd "${1:?Windows build folder}" && pwd)
linux_build=$(cd "${2:?Linux build folder}" && pwd)
runs=${RUNS:-7}

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_windows_bench.XXXXXX")
xvfb_pid="" ; wm_pid="" ; trayer_pid="" ; qx_pid="" ; win_pid=""
cleanup() {
  for p in "$qx_pid" "$win_pid"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
  if declare -F demo_stop >/dev/null; then demo_stop >/dev/null; fi
  for p in "$trayer_pid" "$wm_pid" "$xvfb_pid"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/launch_until_mapped" "$root/bench/launch_until_mapped.c" -lX11
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
# No window manager: the timer sees the program's own window mapped on the
# root, as in bench/ui_bench.sh.
trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
trayer_pid=$!
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
sleep 1

# The demo (update server, current store) for the Linux build; its store
# goes into the Wine prefix of the Windows program too.
build=$linux_build server=""
DEMO_POS_VERSION=3.0.0 source "$root/demo/start-demo.sh" >/dev/null
linux_exe=$qx_exe

export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all \
  WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=" DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$HOME"
wineboot -i >/dev/null 2>&1
# The prefix server waits for its programs from here on (it would end
# seconds after the last one, and the next start would pay for a new one).
wineserver -w
wineserver -p
cp -a "$demo_dir/prefix/drive_c/vintaro" "$WINEPREFIX/drive_c/"
mkdir -p "$WINEPREFIX/drive_c/qx"
cp "$win_build/bin/qx_update.exe" "$WINEPREFIX/drive_c/qx/"
printf '[vintaro]\r\npath=c:\\vintaro\\vintaro.exe\r\nxfer=1\r\n' >"$WINEPREFIX/drive_c/qx/qx_update.ini"
win_exe="$WINEPREFIX/drive_c/qx/qx_update.exe"

win_size=$(stat -c %s "$win_build/bin/qx_update.exe")
linux_size=$(stat -c %s "$linux_exe")
qt_libs=$(ldd "$linux_exe" | awk '/libQt6/ {print $3}')
qt_size=0
for l in $qt_libs; do qt_size=$((qt_size + $(stat -L -c %s "$l"))); done
echo "size, bytes: qx_update.exe $win_size (imports: $(x86_64-w64-mingw32-objdump -p "$win_build/bin/qx_update.exe" | awk '/DLL Name/ {printf "%s ", $3}'))"
echo "size, bytes: Linux qx_update $linux_size, with the Qt libraries it loads $((linux_size + qt_size))"

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
start_win() { "$work/launch_until_mapped" "QX Updater ver " 60 wine "$win_exe"; }
start_linux() { "$work/launch_until_mapped" "QX Updater ver " 60 "$linux_exe"; }
# A program ended by the timer leaves its instance record until the
# system notices; the next start must not be handed over to it.
settle() { for _ in $(seq 1 50); do xdotool search --onlyvisible --name '^QX Updater ver ' >/dev/null 2>&1 || break; sleep 0.1; done; sleep 0.5; }

start_win >/dev/null; settle
start_linux >/dev/null; settle
win_ms=(); linux_ms=()
for ((i = 0; i < runs; i++)); do
  read -r wall _ <<<"$(start_win)"; win_ms+=("$wall"); settle
  read -r wall _ <<<"$(start_linux)"; linux_ms+=("$wall"); settle
done
win_start=$(median "${win_ms[@]}")
linux_start=$(median "${linux_ms[@]}")
echo "start to window shown, ms: Windows under Wine ${win_ms[*]} (median $win_start);" \
  "Linux Qt ${linux_ms[*]} (median $linux_start)"

# Idle in the tray, one after the other (one instance per display session).
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
idle_rss() {  # command...: prints the RSS in kB once the window went to the tray
  "$@" >/dev/null 2>&1 &
  local pid=$! shown=0
  for _ in $(seq 1 600); do
    if xdotool search --onlyvisible --name '^QX Updater ver ' >/dev/null 2>&1; then shown=1
    elif [ "$shown" = 1 ]; then break; fi
    sleep 0.1
  done
  sleep 5
  echo "$pid $(rss_kb "$pid")"
}
read -r win_pid win_rss <<<"$(idle_rss wine "$win_exe")"
# Wine's own processes of this prefix (its server, the desktop with the
# tray, the services), known by the prefix in their environment.
wine_others=0
for p in /proc/[0-9]*; do
  [ "${p##*/}" = "$win_pid" ] && continue
  if { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
    wine_others=$((wine_others + $(awk '/^VmRSS:/ {print $2}' "$p/status" 2>/dev/null || echo 0)))
  fi
done
kill "$win_pid" 2>/dev/null || true; win_pid=""; settle
read -r qx_pid linux_rss <<<"$(idle_rss "$linux_exe")"
echo "memory idle in the tray, kB: Windows program $win_rss (Wine's own processes of the prefix" \
  "$wine_others beside it, shared by all Windows programs); Linux Qt $linux_rss"

echo "figure size $win_size $((linux_size + qt_size)) bytes"
echo "figure start $win_start $linux_start ms"
echo "figure memory $win_rss $linux_rss kB"
