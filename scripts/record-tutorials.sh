#!/usr/bin/env bash
# Records the three tutorial videos from the real utility running against
# the demo update server, and the pictures of the operator's guide.
#
#   scripts/record-tutorials.sh [--build DIR] [--out DIR] [--pictures DIR] [--only NAME]
#
# Each video gets its own virtual screen (Xvfb, 1024x800, a tray host), a
# fresh demo store and demo server (demo/start-demo.sh). The utility is
# worked the way a person would: tests/e2e/qx_screen.py reads the screen
# through the accessibility bus and moves and clicks the pointer with
# xdotool. ffmpeg records the screen (x11grab, lossless), then burns in
# the captions (drawtext) and encodes Windows Media video (wmv2 in ASF).
# The videos land in --out (default docs/tutorials), the guide's pictures
# in --pictures (default docs/instructions/images).
# The patch is applied on a Thursday (libfaketime), so no weekend code is
# asked for in the video.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-run
out=$root/docs/tutorials
pictures=$root/docs/instructions/images
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --pictures) pictures=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;   # load, check, apply or pictures
    *) echo "usage: scripts/record-tutorials.sh [--build DIR] [--out DIR] [--pictures DIR] [--only NAME]" >&2; exit 2 ;;
  esac
done

if [ ! -x "$build/bin/qx_update" ]; then
  "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_BUILD_TESTS=OFF
fi
build=$(cd "$build" && pwd)
mkdir -p "$out" "$pictures"
out=$(cd "$out" && pwd)
pictures=$(cd "$pictures" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qx_tutorials.XXXXXX")
screen_py=$root/tests/e2e/qx_screen.py
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n1)
# Where the video is cut from the 1024x800 screen: the window (at the lower
# right), the captions above it and the tray below it.
crop="712:800:312:0"

xvfb_pid="" ; dbus_pid="" ; launcher_pid="" ; trayer_pid="" ; ffmpeg_pid="" ; qx_pid=""
stop_pid() { if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
stop_session() {
  stop_pid "$ffmpeg_pid"; ffmpeg_pid=""
  stop_pid "$qx_pid"; qx_pid=""
  if declare -F demo_stop >/dev/null; then demo_stop >/dev/null; fi
  stop_pid "$trayer_pid"; trayer_pid=""
  stop_pid "$launcher_pid"; launcher_pid=""
  if [ -n "$dbus_pid" ]; then kill "$dbus_pid" 2>/dev/null || true; dbus_pid=""; fi
  stop_pid "$xvfb_pid"; xvfb_pid=""
}
trap 'stop_session; rm -rf "$work"' EXIT

start_session() {
  local fd_file=$work/display
  rm -f "$fd_file"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x800}x24" -nolisten tcp -noreset 3>"$fd_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$fd_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$fd_file")"
  eval "$(dbus-launch --sh-syntax)"
  dbus_pid=$DBUS_SESSION_BUS_PID
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher_pid=$!
  trayer --edge bottom --align right --widthtype request --height 24 \
    --SetDockType true >/dev/null 2>&1 &
  trayer_pid=$!
  sleep 1
  # A desktop colour (set while a client is connected: the server resets
  # the root window when its last client leaves).
  xsetroot -solid '#3b6e8f'
}

# Captions: each one shows from when it is given until the next one.
captions=""
t0=0
now() { date +%s.%N; }
caption() { printf '%s\t%s\n' "$(awk -v a="$(now)" -v b="$t0" 'BEGIN{printf "%.2f", a-b}')" "$1" >>"$captions"; }

start_recording() {
  captions=$work/$1.captions
  : >"$captions"
  ffmpeg -loglevel error -y -f x11grab -draw_mouse 1 -framerate 12 -video_size 1024x800 \
    -i "$DISPLAY" -c:v ffv1 "$work/$1.mkv" </dev/null &
  ffmpeg_pid=$!
  t0=$(now)
  sleep 0.5
}

stop_recording() {
  sleep 1.5
  kill -INT "$ffmpeg_pid"; wait "$ffmpeg_pid" || true; ffmpeg_pid=""
  local name=$1 duration filter i=0
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$name.mkv")
  filter="crop=$crop"
  # Start and end time of each caption, its text in a file of its own
  # (drawtext reads it as it stands: no escaping of quotes or colons).
  while IFS=$'\t' read -r start text; do
    i=$((i + 1))
    printf '%s' "$text" | fold -s -w 52 | sed 's/ *$//' >"$work/$name.cap$i.txt"
    echo "$start $work/$name.cap$i.txt"
  done <"$captions" >"$work/$name.capindex"
  local n; n=$(wc -l <"$work/$name.capindex")
  for ((i = 1; i <= n; i++)); do
    local start end file
    start=$(sed -n "${i}p" "$work/$name.capindex" | cut -d' ' -f1)
    file=$(sed -n "${i}p" "$work/$name.capindex" | cut -d' ' -f2)
    end=$(sed -n "$((i + 1))p" "$work/$name.capindex" | cut -d' ' -f1)
    end=${end:-$duration}
    filter="$filter,drawtext=fontfile=$font:textfile=$file:fontsize=19:fontcolor=white:line_spacing=4"
    filter="$filter:box=1:boxcolor=black@0.65:boxborderw=8:x=(w-text_w)/2:y=12"
    filter="$filter:enable='between(t,$start,$end)'"
  done
  printf '%s' "$filter" >"$work/$name.filter"
  ffmpeg -loglevel error -y -i "$work/$name.mkv" -filter_script:v "$work/$name.filter" \
    -c:v wmv2 -b:v 350k -g 120 -r 12 -an -f asf "$out/$name.wmv" </dev/null
  echo "record: $out/$name.wmv ($(du -k "$out/$name.wmv" | cut -f1) kB, ${duration%.*} s)"
}

scr() { /usr/bin/python3 "$screen_py" "$@"; }
box_text_gone() { scr wait "$qx_pid" label "$1" --gone --timeout 30; }
visible_window() { xdotool search --onlyvisible --name '^QX Updater ver ' >/dev/null 2>&1; }
wait_hidden() {
  for _ in $(seq 1 200); do visible_window || return 0; sleep 0.1; done
  echo "record: the window did not go to the tray" >&2; return 1
}
# A picture of one element (its extents read from the screen), or of the screen.
picture() {
  local file=$1 role=${2:-} name=${3:-} geometry
  if [ -n "$role" ]; then
    geometry=$(scr tree "$qx_pid" | awk -F'\t' -v r="$role" -v n="$name" \
      '$2 == r && $3 == n && $8 == "v" { printf "%dx%d+%d+%d", $6, $7, $4, $5; exit }')
    import -window root -crop "$geometry" +repage "$pictures/$file"
  else
    import -window root -crop 712x720+312+60 +repage "$pictures/$file"
  fi
}

start_utility() {
  # The utility as installed by start-demo.sh, reading the screen through
  # the accessibility bus; $1: a date to pretend it is (empty: today).
  local env=(QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
  if [ -n "${1:-}" ]; then
    env+=(LD_PRELOAD="$faketime_lib" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1)
  fi
  env "${env[@]}" "$qx_exe" >"$work/qx.log" 2>&1 &
  qx_pid=$!
}

server=""
export DEMO_SYS_TYPE=1

# 1. Loading the Updater: start-up, the tray, the window and its parts.
record_load() {
  start_session
  DEMO_POS_VERSION=3.0.0 source "$root/demo/start-demo.sh" >/dev/null
  start_recording loadupdate
  caption "QX Update starts with the computer. Its window opens at the lower right of the screen."
  start_utility
  scr wait "$qx_pid" "push button" "Check Only" --timeout 30
  caption "At once it asks Vintaro's update server whether there is a newer Vintaro."
  wait_hidden
  sleep 1
  caption "Nothing new: the window goes away. QX Update keeps running as an icon next to the clock."
  sleep 2.5
  scr tray-click qx_update --slow
  sleep 0.5
  caption "Double-click the icon to open the window."
  sleep 1.5
  scr tray-click qx_update --double
  scr wait "$qx_pid" "push button" "Check Only"
  sleep 1
  caption "The bar on top: the Vintaro version of this computer and the newest on the server."
  scr click "$qx_pid" label "~Web Version" --slow --move-only --timeout 5 || true
  sleep 2.5
  caption "The status bar at the bottom tells what QX Update did last."
  scr click "$qx_pid" label "You are running the current version" --slow --move-only
  sleep 3
  caption "The buttons on the left: help, the tutorials, checking and installing updates, settings."
  scr click "$qx_pid" "push button" "Tutorial" --slow --move-only
  scr click "$qx_pid" "push button" "Quit" --slow --move-only
  sleep 3
  caption "Closing the window only puts it away. Right-click the icon for its menu."
  scr tray-click qx_update --slow --right
  sleep 3
  xdotool key Escape
  caption "Quit ends QX Update. Leave it running, so that it can tell you about updates."
  sleep 3
  stop_recording loadupdate
  stop_session
}

# 2. Checking for updates: the offer at start, Check Only.
record_check() {
  start_session
  DEMO_POS_VERSION=2.9.6 source "$root/demo/start-demo.sh" >/dev/null
  start_recording checkupdate
  caption "QX Update checks when it starts and every four hours."
  start_utility
  scr wait "$qx_pid" label "Patch is available Version 300" --timeout 40
  sleep 0.7
  picture offer.png
  caption "A newer Vintaro is on the server: a box and the status bar say which version."
  sleep 3
  caption "Click OK. The window stays open and shows what is new."
  scr click "$qx_pid" "push button" "OK" --slow
  sleep 0.5
  picture main-window.png
  sleep 2
  caption "To look again at any time, click Check Only. It never installs anything."
  scr click "$qx_pid" "push button" "Check Only" --slow
  scr wait "$qx_pid" label "Patch is available Version 300" --timeout 40
  sleep 2
  caption "The same answer: version 3.0.0 (300) is ready. The box closes by itself after 30 seconds."
  sleep 2.5
  scr click "$qx_pid" "push button" "OK" --slow
  sleep 1
  caption "To install it, see the video Applying Updates."
  sleep 2.5
  stop_recording checkupdate
  stop_session
}

# 3. Applying Updates: Apply Patch, the questions, the fade to the tray.
record_apply() {
  start_session
  DEMO_POS_VERSION=2.9.6 source "$root/demo/start-demo.sh" >/dev/null
  start_recording applyupdate
  caption "Before you start: close Vintaro on ALL machines of the store."
  start_utility "2024-03-07 10:00:00"
  scr wait "$qx_pid" label "Patch is available Version 300" --timeout 40
  sleep 1.5
  scr click "$qx_pid" "push button" "OK" --slow
  caption "Read what is new, then click Apply Patch."
  sleep 2
  scr click "$qx_pid" "push button" "Apply Patch" --slow
  scr wait "$qx_pid" label "Download is complete\\nApply the update now?" --timeout 60
  caption "QX Update downloads the update, then asks. Click Yes to install it now."
  sleep 1
  picture apply-question.png alert "QX Updater"
  sleep 1.5
  scr click "$qx_pid" "push button" "Yes" --slow
  scr wait "$qx_pid" label "Be sure ALL machines are out of Vintaro." --timeout 30
  caption "Last reminder: check that Vintaro is closed everywhere, then click OK."
  sleep 2.5
  scr click "$qx_pid" "push button" "OK" --slow
  scr wait "$qx_pid" label "The Patch is complete" --timeout 60
  caption "The files are put in place. The Patch is complete: click OK."
  sleep 2.5
  scr click "$qx_pid" "push button" "OK" --slow
  caption "The window fades away into the notification area. Start Vintaro again on each machine."
  wait_hidden
  sleep 3
  caption "The next check finds this computer current."
  scr tray-click qx_update --double
  scr wait "$qx_pid" "push button" "Check Only"
  sleep 1
  scr click "$qx_pid" "push button" "Check Only" --slow
  scr wait "$qx_pid" label "No update is available for your system at this time." --timeout 40
  caption "No update is available: Vintaro 3.0.0 is installed."
  sleep 2.5
  scr click "$qx_pid" "push button" "OK" --slow
  wait_hidden
  sleep 1
  stop_recording applyupdate
  stop_session
}

# The settings dialog and the tutorial window, for the guide.
take_pictures() {
  start_session 1024x900
  DEMO_POS_VERSION=3.0.0 source "$root/demo/start-demo.sh" >/dev/null
  cp "$out"/*.wmv "$(dirname "$qx_exe")/"
  start_utility
  wait_hidden
  sleep 2
  scr tray-click qx_update --double
  scr wait "$qx_pid" "push button" "Check Only"
  sleep 1
  scr click "$qx_pid" "push button" "Settings"
  scr wait "$qx_pid" "push button" "Save" --timeout 10
  sleep 0.5
  picture settings.png "$(window_role "QX Update settings")" "QX Update settings"
  scr click "$qx_pid" "push button" "Save"
  sleep 0.5
  scr click "$qx_pid" "push button" "Tutorial"
  scr click "$qx_pid" "push button" "Checking for updates" --timeout 10
  sleep 4
  picture tutorial.png "$(window_role Tutorial)" Tutorial
  stop_session
}
# The role under which a window of that title is seen.
window_role() {
  scr tree "$qx_pid" | awk -F'\t' -v n="$1" '$1 == 1 && $3 == n && $8 == "v" { print $2; exit }'
}

case "$only" in
  "") record_load; record_check; record_apply; take_pictures ;;
  load) record_load ;;
  check) record_check ;;
  apply) record_apply ;;
  pictures) take_pictures ;;
  *) echo "record: --only takes load, check, apply or pictures" >&2; exit 2 ;;
esac
ls -la "$out" "$pictures"
