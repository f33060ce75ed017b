#!/usr/bin/env bash
# The screensaver ("zembra /s") under kwin_x11 with a panel reserving the
# bottom of the screen and the pointer resting on that panel: the saver
# covers the screen and runs on through the manager's steps of making it
# full screen (it is shown, placed, sized and focused) until a key, and
# then ends with code 0.
# Usage: desktop_saver_test.sh <game folder> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
export SCREEN_SIZE=${SCREEN_SIZE:-1920x1080}
session_begin "$1" "$2"
source "$(dirname "$0")/screen_fill.sh"
source "$(dirname "$0")/desktop_managers.sh"
source "$(dirname "$0")/../saver/saver_session.sh"
start_desktop_manager kwin
write_key "$GAME/" "$TRUE_BYTES"

# The panel: a dock of the build's own along the bottom, in the work area's
# reckoning once the manager has taken in its strut.
dock=40
height=${SCREEN_SIZE#*x}
desktop_run panel "$GAME/../tools/qdock" "$dock"
work_area_height() { xprop -root -notype _NET_WORKAREA 2>/dev/null | awk -F', *' '{ print $4 }'; }
for i in $(seq 1 300); do
  [ "$(work_area_height)" = $((height - dock)) ] && break
  sleep 0.1
done
[ "$(work_area_height)" = $((height - dock)) ] ||
  { fail "the dock never reserved the bottom $dock px (work area: $(work_area_height) high)"; session_end; }
xdotool mousemove $(( ${SCREEN_SIZE%x*} / 2 )) $((height - dock / 2))

mkdir -p "$WORK/elsewhere"
saver_start "$WORK/elsewhere"
saver_scene_drawn
fills_screen saver
# Its scene moves on, picture after picture, with nobody at the keys.
since=scene
for step in 1 2 3; do
  poll_picture 60000 100 "$pid" apart "$WORK/step-$since.rgb" ge "${STABLE_TOLERANCE:-1500}"
  case $? in
    0) keep "running-$step"; since=running-$step ;;
    3) fail "the saver ended by itself"; session_end ;;
    *) fail "the saver's scene stood still" ;;
  esac
done
key space
wait_end saver
session_end
