#!/usr/bin/env bash
# Records the three tutorial videos from the real utility running against
# the demo update server, and the pictures of the operator's guide.
#
#   scripts/record-tutorials.sh [--build DIR] [--out DIR] [--pictures DIR] [--only NAME] [--raw DIR]
#
# Each video gets its own virtual screen (Xvfb, 1024x800) set up as an
# operator's desktop (a window manager for the title bars, a compositor for
# the fade to the tray, a tray host), a fresh demo store and demo server
# (demo/start-demo.sh). The utility is
# worked the way a person would: tests/e2e/qx_screen.py reads the screen
# through the accessibility bus and moves and clicks the pointer with
# xdotool. ffmpeg records the screen (x11grab, lossless), then burns in
# the captions (drawtext) and encodes Windows Media video (wmv2 in ASF).
# The videos land in --out (default docs/tutorials), the guide's pictures
# in --pictures (default docs/instructions/images).
# The patch is applied on a Friday (libfaketime), so the video shows the
# weekend warning and the day's override code being typed in. Each video
# starts once the version bar is filled: the frames before it show an empty
# window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-run
out=$root/docs/tutorials
pictures=$root/docs/instructions/images
only=""
raw=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --pictures) pictures=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;   # load, check, apply or pictures
    --raw) raw=$2; shift 2 ;;     # keep the lossless recordings there, to look at frames
    *) echo "usage: scripts/record-tutorials.sh [--build DIR] [--out DIR] [--pictures DIR] [--only NAME] [--raw DIR]" >&2; exit 2 ;;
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

xvfb_pid="" ; dbus_pid="" ; launcher_pid="" ; wm_pid="" ; compositor_pid="" ; trayer_pid=""
ffmpeg_pid="" ; qx_pid=""
stop_pid() { if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
stop_session() {
  stop_pid "$ffmpeg_pid"; ffmpeg_pid=""
  stop_pid "$qx_pid"; qx_pid=""
  if declare -F demo_stop >/dev/null; then demo_stop >/dev/null; fi
  stop_pid "$trayer_pid"; trayer_pid=""
  stop_pid "$compositor_pid"; compositor_pid=""
  stop_pid "$wm_pid"; wm_pid=""
  stop_pid "$launcher_pid"; launcher_pid=""
  if [ -n "$dbus_pid" ]; then kill "$dbus_pid" 2>/dev/null || true; dbus_pid=""; fi
  stop_pid "$xvfb_pid"; xvfb_pid=""
}
# A recording that stopped half-way is kept with --raw too, to see where.
trap 'stop_session; if [ -n "$raw" ]; then mkdir -p "$raw"; cp "$work"/*.mkv "$raw/" 2>/dev/null || true; fi; rm -rf "$work"' EXIT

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
    --SetDockType true >/dev/null 2>&1 &
  trayer_pid=$!
  sleep 1
}

# Captions: each one shows from when it is given until the next one.
captions=""
t0=0
cut=0
now() { date +%s.%N; }
caption() { printf '%s\t%s\n' "$(awk -v a="$(now)" -v b="$t0" 'BEGIN{printf "%.2f", a-b}')" "$1" >>"$captions"; }

start_recording() {
  captions=$work/$1.captions
  : >"$captions"
  ffmpeg -loglevel error -y -f x11grab -draw_mouse 1 -framerate 12 -video_size 1024x800 \
    -i "$DISPLAY" -c:v ffv1 "$work/$1.mkv" </dev/null &
  ffmpeg_pid=$!
  t0=$(now)
  cut=0
  sleep 0.5
}

# The video begins here; what was recorded before is cut away, and the
# captions given before show from the first frame.
start_video_here() {
  cut=$(awk -v a="$(now)" -v b="$t0" 'BEGIN{printf "%.2f", a-b}')
}

stop_recording() {
  sleep 1.5
  kill -INT "$ffmpeg_pid"; wait "$ffmpeg_pid" || true; ffmpeg_pid=""
  local name=$1 duration filter i=0
  if [ -n "$raw" ]; then mkdir -p "$raw" && cp "$work/$name.mkv" "$raw/"; fi
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/$name.mkv")
  filter="trim=start=$cut,setpts=PTS-STARTPTS,crop=$crop"
  # Start and end time of each caption, its text in a file of its own
  # (drawtext reads it as it stands: no escaping of quotes or colons).
  while IFS=$'\t' read -r start text; do
    i=$((i + 1))
    printf '%s' "$text" | fold -s -w 52 | sed 's/ *$//' >"$work/$name.cap$i.txt"
    start=$(awk -v a="$start" -v c="$cut" 'BEGIN{t=a-c; printf "%.2f", t<0?0:t}')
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
  echo "record: $out/$name.wmv ($(du -k "$out/$name.wmv" | cut -f1) kB, ${duration%.*} s, the first $cut s cut)"
}

scr() { /usr/bin/python3 "$screen_py" "$@"; }
box_text_gone() { scr wait "$qx_pid" label "$1" --gone --timeout 30; }
visible_window() { xdotool search --onlyvisible --name '^QX Updater ver ' >/dev/null 2>&1; }
wait_hidden() {
  for _ in $(seq 1 200); do visible_window || return 0; sleep 0.1; done
  echo "record: the window did not go to the tray" >&2; return 1
}
# A picture of one window as the operator sees it, with the title bar and
# border the window manager gives it; $2: the window's whole title.
picture() {
  local file=$1 title=$2 id x y w h left right top bottom
  id=$(xdotool search --onlyvisible --name "^${title}\$" | head -n1)
  eval "$(xwininfo -id "$id" | awk -F: '
    /Absolute upper-left X/ { print "x=" $2 } /Absolute upper-left Y/ { print "y=" $2 }
    /Width/ { print "w=" $2 } /Height/ { print "h=" $2 }' | tr -d ' ')"
  read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *//p' | tr -d ',')
  import -window root -crop "$((w + ${left:-0} + ${right:-0}))x$((h + ${top:-0} + ${bottom:-0}))+$((x - ${left:-0}))+$((y - ${top:-0}))" \
    +repage "$pictures/$file"
}
main_title() { xdotool search --onlyvisible --name '^QX Updater ver ' getwindowname | head -n1; }

start_utility() {
  # The utility as installed by start-demo.sh, reading the screen through
  # the accessibility bus; $1: a date to pretend it is (empty: today).
  # LC_TIME=C: the override code is computed with the month's English short name.
  local env=(QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_TIME=C)
  if [ -n "${1:-}" ]; then
    env+=(LD_PRELOAD="$faketime_lib" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1)
  fi
  env "${env[@]}" "$qx_exe" >"$work/qx.log" 2>&1 &
  qx_pid=$!
}

server=""
export DEMO_SYS_TYPE=1
# The patch is applied on a Friday.
apply_day=2024-03-08
# The override code support gives for a day: the base minus the sum of the
# character codes of the month's short name, the year, the day and the month.
override_code() {
  local text
  text="$(LC_ALL=C date -d "$1" +%b%Y%d%m)"
  printf '%s' "$text" | od -An -tu1 -v | awk -v base=4817263 '{ for (i = 1; i <= NF; i++) s += $i } END { print base - s }'
}

# 1. Loading the Updater: start-up, the tray, the window and its parts.
record_load() {
  start_session
  DEMO_POS_VERSION=3.0.0 source "$root/demo/start-demo.sh" >/dev/null
  start_recording loadupdate
  start_utility
  scr wait "$qx_pid" "push button" "Check Only" --timeout 30
  wait_hidden
  # The window showed for a moment with an empty version bar: the video
  # begins with it put away.
  start_video_here
  caption "QX Update starts with the computer and at once asks Vintaro's update server whether there is a newer Vintaro."
  sleep 3.5
  caption "Nothing new: its window went away. QX Update keeps running as an icon next to the clock."
  sleep 3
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
  caption "HELP, at the top right, opens the operator's guide."
  scr click "$qx_pid" "push button" "HELP" --slow --move-only
  sleep 2
  caption "The buttons on the left: the tutorials, the release history, checking and installing updates, settings, printing and Quit."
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
  # The version bar is filled before the box opens.
  start_video_here
  sleep 0.7
  picture offer.png "$(main_title)"
  caption "A newer Vintaro is on the server: a box and the status bar say which version."
  sleep 3
  caption "Click OK. The window stays open and shows what is new."
  scr click "$qx_pid" "push button" "OK" --slow
  sleep 0.5
  picture main-window.png "$(main_title)"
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
  start_utility "$apply_day 10:00:00"
  scr wait "$qx_pid" label "Patch is available Version 300" --timeout 40
  start_video_here
  sleep 1.5
  scr click "$qx_pid" "push button" "OK" --slow
  caption "Read what is new, then click Apply Patch."
  sleep 2
  scr click "$qx_pid" "push button" "Apply Patch" --slow
  scr wait "$qx_pid" label "~It is not advised to run updates" --timeout 30
  caption "Today is a Friday: updates are not advised from Friday to Sunday. Click OK."
  sleep 3
  scr click "$qx_pid" "push button" "OK" --slow
  scr wait "$qx_pid" label "Enter the code you got from Vintaro POS support." --timeout 30
  caption "To go on anyway, call support for today's override code, type it and click OK."
  sleep 2
  xdotool type --delay 180 "$(override_code "$apply_day")"
  sleep 1.5
  scr click "$qx_pid" "push button" "OK" --slow
  scr wait "$qx_pid" label "Download is complete\\nApply the update now?" --timeout 60
  caption "QX Update downloads the update, then asks. Click Yes to install it now."
  sleep 1
  picture apply-question.png "QX Updater"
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
  caption "The window fades away into the notification area."
  wait_hidden
  sleep 3
  caption "Start Vintaro again on each machine. The next check finds this computer current."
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
  picture settings.png "QX Update settings"
  scr click "$qx_pid" "push button" "Save"
  sleep 0.5
  scr click "$qx_pid" "push button" "Tutorial"
  scr click "$qx_pid" "push button" "Checking for updates" --timeout 10
  sleep 4
  picture tutorial.png Tutorial
  stop_session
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
