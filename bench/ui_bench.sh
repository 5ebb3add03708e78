#!/usr/bin/env bash
# The utility's user-interface figures against bare Qt programs, on one
# virtual display with a tray host, in the same run:
#   start   from process start to its window mapped on the display:
#           qx_update against a bare Qt window of the same size
#           (bench/bare_window.cpp), each timed by bench/launch_until_mapped.c
#           from an X event, not by polling; one untimed warm-up each, then
#           RUNS runs each, alternating; medians. Beside the wall time, the
#           CPU time each had used by then (all its threads), which other
#           work on the machine does not inflate. The same bare window with
#           one line of text in a layout (bare_window --text) is timed as
#           well: the part of the start any window with text pays (the font
#           configuration, a font, the accessibility bridge);
#   memory  resident set size once idle in the tray (qx_update after its
#           start-up check found the demo store current and hid the window)
#           against a Qt program that only keeps a tray icon
#           (bench/bare_tray.cpp);
#   cpu     CPU time both use over the same IDLE seconds in the tray.
# The utility runs against the demo update server with a current demo store,
# both programs in a desktop session with its own session bus (as a desktop
# has: without one, each Qt program that reaches for the bus, for the
# accessibility bridge or the tray, first starts dbus-launch and waits).
#
#   bench/ui_bench.sh [build-folder]   (default build-bench-ui, Release)
# Environment: RUNS (default 11), IDLE (seconds, default 60).
# The last lines are machine-readable: "figure <name> <utility> <reference> <unit>".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench-ui}
runs=${RUNS:-11}
idle=${IDLE:-60}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_SANITIZE=OFF \
    -DQX_BUILD_TESTS=OFF >/dev/null
fi
ninja -C "$build" qx_update >/dev/null
build=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/qx_ui_bench.XXXXXX")
xvfb_pid="" ; trayer_pid="" ; bus_pid="" ; qx_pid="" ; bare_pid=""
cleanup() {
  for p in "$qx_pid" "$bare_pid"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  if declare -F demo_stop >/dev/null; then demo_stop >/dev/null; fi
  [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The references, built with the same compiler and optimisation as the utility.
qt_flags=$(pkg-config --cflags Qt6Widgets)
qt_libs=$(pkg-config --libs Qt6Widgets)
for ref in bare_window bare_tray; do
  # shellcheck disable=SC2086
  g++ -std=c++20 -O2 -fPIC $qt_flags "$root/bench/$ref.cpp" -o "$work/$ref" $qt_libs
done
cc -O2 -o "$work/launch_until_mapped" "$root/bench/launch_until_mapped.c" -lX11

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >/dev/null 2>&1 &
bus_pid=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
for _ in $(seq 1 100); do [ -S "$work/bus" ] && break; sleep 0.1; done
trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
trayer_pid=$!
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
sleep 1

server=""
DEMO_POS_VERSION=3.0.0 source "$root/demo/start-demo.sh" >/dev/null

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
start_qx() { "$work/launch_until_mapped" "QX Updater ver " 30 "$qx_exe"; }
start_bare() { "$work/launch_until_mapped" "Bare Qt window" 30 "$work/bare_window" "$@"; }

start_qx >/dev/null
start_bare >/dev/null
start_bare --text >/dev/null
qx_ms=(); bare_ms=(); text_ms=(); qx_cpu_ms=(); bare_cpu_ms=(); text_cpu_ms=()
for ((i = 0; i < runs; i++)); do
  out=$(start_qx)
  read -r wall cpu <<<"$out"
  qx_ms+=("$wall"); qx_cpu_ms+=("$cpu")
  out=$(start_bare)
  read -r wall cpu <<<"$out"
  bare_ms+=("$wall"); bare_cpu_ms+=("$cpu")
  out=$(start_bare --text)
  read -r wall cpu <<<"$out"
  text_ms+=("$wall"); text_cpu_ms+=("$cpu")
done
qx_start=$(median "${qx_ms[@]}")
bare_start=$(median "${bare_ms[@]}")
text_start=$(median "${text_ms[@]}")
qx_start_cpu=$(median "${qx_cpu_ms[@]}")
bare_start_cpu=$(median "${bare_cpu_ms[@]}")
text_start_cpu=$(median "${text_cpu_ms[@]}")
echo "start to window shown, ms: qx_update ${qx_ms[*]} (median $qx_start); bare Qt window ${bare_ms[*]} (median $bare_start);" \
  "with a line of text ${text_ms[*]} (median $text_start)"
echo "CPU time to window shown, ms: qx_update ${qx_cpu_ms[*]} (median $qx_start_cpu);" \
  "bare Qt window ${bare_cpu_ms[*]} (median $bare_start_cpu); with a line of text ${text_cpu_ms[*]} (median $text_start_cpu)"

# Idle in the tray: the utility once its start-up check has hidden the
# window, the bare tray program once its icon is in the tray.
"$qx_exe" >/dev/null 2>&1 &
qx_pid=$!
"$work/bare_tray" >/dev/null 2>&1 &
bare_pid=$!
shown=0
for _ in $(seq 1 300); do
  if xdotool search --onlyvisible --name '^QX Updater ver ' >/dev/null 2>&1; then
    shown=1
  elif [ "$shown" = 1 ]; then
    break
  fi
  sleep 0.1
done
if xdotool search --onlyvisible --name '^QX Updater ver ' >/dev/null 2>&1; then
  echo "ui_bench: the utility did not go to the tray" >&2
  exit 1
fi
sleep 5
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# CPU time per thread in nanoseconds (the scheduler's own account, finer
# than the clock ticks of /proc/PID/stat), as "tid ns" lines.
thread_ns() {
  for t in /proc/"$1"/task/*; do
    [ -r "$t/schedstat" ] && echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat")"
  done
}
# CPU used between two such snapshots: the threads present in both (a
# thread that ended in between takes its account with it), in ns.
cpu_between() { awk 'NR == FNR {a[$1] = $2; next} ($1 in a) {s += $2 - a[$1]} END {printf "%d", s}' "$1" "$2"; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
qx_rss=$(rss_kb "$qx_pid")
bare_rss=$(rss_kb "$bare_pid")
echo "memory idle in the tray, kB: qx_update $qx_rss; bare Qt tray $bare_rss"

thread_ns "$qx_pid" >"$work/qx0"; thread_ns "$bare_pid" >"$work/bare0"
qx_k0=$(ticks "$qx_pid"); bare_k0=$(ticks "$bare_pid")
sleep "$idle"
thread_ns "$qx_pid" >"$work/qx1"; thread_ns "$bare_pid" >"$work/bare1"
qx_k1=$(ticks "$qx_pid"); bare_k1=$(ticks "$bare_pid")
qx_ns=$(cpu_between "$work/qx0" "$work/qx1")
bare_ns=$(cpu_between "$work/bare0" "$work/bare1")
percent() { awk -v t="$1" -v s="$idle" 'BEGIN {printf "%.4f", 100 * t / 1e9 / s}'; }
qx_cpu=$(percent "$qx_ns")
bare_cpu=$(percent "$bare_ns")
echo "CPU idle in the tray over $idle s, % of one core: qx_update $qx_cpu ($((qx_ns / 1000)) us;" \
  "$((qx_k1 - qx_k0)) clock ticks in all); bare Qt tray $bare_cpu ($((bare_ns / 1000)) us;" \
  "$((bare_k1 - bare_k0)) clock ticks in all)"

echo "figure start $qx_start $bare_start ms"
echo "figure start_cpu $qx_start_cpu $bare_start_cpu ms"
echo "figure start_text $qx_start $text_start ms"
echo "figure start_text_cpu $qx_start_cpu $text_start_cpu ms"
echo "figure memory $qx_rss $bare_rss kB"
echo "figure cpu $qx_cpu $bare_cpu %"
