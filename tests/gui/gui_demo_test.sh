#!/usr/bin/env bash
# Runs the GUI demo on a virtual X display, drives it with the pointer and
# checks pixels of window captures: the hover frame shows under the pointer
# only, the page of the tab index shows at the start, a click on the third
# tab shows the third page, and the TrueType caption is drawn. Every capture
# is taken once the window's geometry is final and two successive captures
# agree (and show what the step waits for); nothing waits a fixed time.
# Usage: gui_demo_test.sh <gui_demo> <its data folder> <work folder> <LSan suppressions>
set -uo pipefail
demo=$1 data=$2 work=$3 supp=$4
for tool in xvfb-run xwd convert xdotool md5sum; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
mkdir -p "$work"
rm -f "$work"/*.xwd "$work"/*.png "$work"/result
export LSAN_OPTIONS="suppressions=$supp" DEMO="$demo" WORK="$work"
# No session bus, as no_session_bus in tests/app/game_session.sh says why.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus
cd "$data" || exit 1

xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
  fail() { echo "FAIL: $*" >> "$WORK/result"; }
  env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 "$DEMO" > "$WORK/demo.log" 2>&1 & pid=$!
  trap "kill -TERM $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  wid=
  for i in $(seq 1 600); do
    wid=$(xdotool search --onlyvisible --name "^Quorvel$" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$wid" ] || { fail "no window titled Quorvel appeared"; exit 0; }
  # The geometry is final when two successive reads agree on 800x600.
  last=
  for i in $(seq 1 300); do
    geometry=$(xdotool getwindowgeometry "$wid" 2>/dev/null | tr -d "\n")
    [ -n "$geometry" ] && [ "$geometry" = "$last" ] && [[ $geometry == *800x600* ]] && break
    last=$geometry
    sleep 0.1
  done
  [[ $last == *800x600* ]] || { fail "window geometry never settled at 800x600: $last"; exit 0; }

  pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info:; }
  # near RRGGBB RRGGBB: every channel within 3 (blending with alpha 255
  # may lose one step).
  near() {
    local a=$1 b=$2 i d
    [ ${#a} -eq 6 ] || return 1
    for i in 0 2 4; do
      d=$(( 16#${a:i:2} - 16#${b:i:2} ))
      [ ${d#-} -le 3 ] || return 1
    done
  }
  # settle NAME X Y RRGGBB: captures until two agree and show that colour at
  # (X, Y); the last capture is NAME.png either way.
  settle() {
    local prev= sum
    for i in $(seq 1 200); do
      if xwd -name Quorvel -silent > "$WORK/cur.xwd" 2>/dev/null; then
        sum=$(md5sum < "$WORK/cur.xwd")
        if [ "$sum" = "$prev" ]; then
          convert "$WORK/cur.xwd" "$WORK/$1.png"
          near "$(pixel "$WORK/$1.png" "$2" "$3")" "$4" && return 0
        fi
        prev=$sum
      fi
      sleep 0.05
    done
    fail "$1: ($2, $3) is $(pixel "$WORK/$1.png" "$2" "$3"), expected $4"
    return 1
  }
  check() {  # check NAME X Y RRGGBB
    local got
    got=$(pixel "$WORK/$1.png" "$2" "$3")
    near "$got" "$4" || fail "$1: ($2, $3) is $got, expected $4"
  }

  # At the start: every button normal, the second page (TabIndex 1) shown.
  settle start 550 220 30C030
  check start 120 127 3060C0
  check start 120 177 3060C0
  check start 540 124 20A0F0
  # The TrueType caption: white letters on the fourth button.
  white=$(convert "$WORK/start.png" -crop 158x33+41+261 +repage -fuzz 8% -fill black +opaque "#FFFFFF" -fill white \
          -opaque "#FFFFFF" -format "%[fx:round(mean*w*h)]" info:)
  [ "$white" -gt 20 ] || fail "start: only $white white caption pixels on the TrueType button"

  # The hover frame under the pointer, and only there.
  xdotool mousemove --window "$wid" 120 127
  settle hover 120 127 F0A020
  check hover 120 177 3060C0

  # A click on the third tab shows the third page.
  xdotool mousemove --window "$wid" 635 124 click 1
  settle tab3 550 220 3030C0
  check tab3 450 124 506070
  check tab3 540 124 506070
  echo done >> "$WORK/result"
'
cat "$work/result" 2>/dev/null
grep -q "^done" "$work/result" 2>/dev/null || { echo "FAIL: the run did not finish"; exit 1; }
! grep -q "^FAIL" "$work/result" && echo "GUI demo checked"
