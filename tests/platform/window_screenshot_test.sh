#!/usr/bin/env bash
# Runs the window demo on a virtual X display and checks, in a screenshot of
# the whole screen, that its 800x600 window titled "Quorvel" is centred and
# shows the test pattern: blue, green and red bands top to bottom (so the
# back buffer's blue, green, red bytes and its top-row-first order reach the
# screen unchanged), and that a close request ends it with exit code 0.
# Usage: window_screenshot_test.sh <window_demo> <work folder> <LSan suppressions>
set -uo pipefail
demo=$1 work=$2 supp=$3
for tool in xvfb-run xwd convert xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
mkdir -p "$work"
rm -f "$work"/*.xwd "$work"/*.png "$work"/geometry "$work"/exit_code
export LSAN_OPTIONS="suppressions=$supp"
export DEMO="$demo" WORK="$work"
# No session bus, as no_session_bus in tests/app/game_session.sh says why.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus

# The window is judged only once it has settled: its geometry (read with
# xdotool) is the same in two successive polls, and so is the picture of the
# whole screen outside the rows the white square slides through, and the
# client area shows more than one colour (its first frame has been drawn).
# A window caught between being mapped and being centred, or before its
# first frame, is polled again rather than judged. The window is looked up
# afresh in every poll, so that a window the toolkit made anew is followed.
# Polling stops after 150 seconds (a busy machine under the sanitizers).
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
  env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 "$DEMO" & pid=$!
  id= previous_geometry= previous_picture=
  while [ $SECONDS -lt 150 ] && kill -0 $pid 2>/dev/null; do
    id=$(xdotool search --onlyvisible --pid $pid --name "^Quorvel\$" 2>/dev/null | head -n 1)
    geometry=
    [ -n "$id" ] && geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null |
      grep -E "^(X|Y|WIDTH|HEIGHT)=[0-9]+$" | paste -sd " " -)
    if [ $(echo "$geometry" | wc -w) -ne 4 ] || ! xwd -root -silent > "$WORK/next.xwd" 2>/dev/null; then
      previous_geometry= previous_picture=
      sleep 0.25
      continue
    fi
    eval "$(echo "$geometry" | tr " " "\n" | sed "s/^/g_/")"
    picture=$(convert "$WORK/next.xwd" -fill black \
      -draw "rectangle 0,$((g_Y + 250)) 1023,$((g_Y + 349))" rgb:- | md5sum)
    colours=$(convert "$WORK/next.xwd" -crop "${g_WIDTH}x${g_HEIGHT}+${g_X}+${g_Y}" +repage -format %k info:)
    if [ "$geometry" = "$previous_geometry" ] && [ "$picture" = "$previous_picture" ] &&
       [ "${colours:-0}" -gt 1 ]; then
      mv "$WORK/next.xwd" "$WORK/screen.xwd"
      echo "$geometry" > "$WORK/geometry"
      break
    fi
    previous_geometry=$geometry previous_picture=$picture
    sleep 0.25
  done
  [ -n "$id" ] && xwd -id "$id" -silent > "$WORK/window.xwd" 2>/dev/null
  kill -TERM $pid
  wait $pid
  echo $? > "$WORK/exit_code"
'
[ -s "$work/geometry" ] || { echo "FAIL: no settled window titled Quorvel appeared"; exit 1; }
[ -s "$work/window.xwd" ] || { echo "FAIL: no window titled Quorvel appeared"; exit 1; }
convert "$work/window.xwd" "$work/window.png"
convert "$work/screen.xwd" "$work/screen.png"

failures=0
check() {  # check <what> <expected> <actual>
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected $2, got $3"
    failures=$((failures + 1))
  fi
}
check "window size" "800 600" "$(convert "$work/window.png" -format '%w %h' info:)"
check "exit code" 0 "$(cat "$work/exit_code")"
check "settled client geometry" "X=112 Y=84 WIDTH=800 HEIGHT=600" "$(cat "$work/geometry")"

# The window is centred on the 1024x768 screen: with no window manager it
# has no frame, and its client area starts at (112, 84).
ox=112 oy=84
pixel() { convert "$work/screen.png" -format "%[hex:p{$(($1 + ox)),$(($2 + oy))}]" info:; }
# x, y in the client area, expected colour (RRGGBB). The square moves through
# x 100..699 of rows 250..349 only.
while read -r x y colour; do
  check "pixel ($x, $y)" "$colour" "$(pixel "$x" "$y")"
done <<'TABLE'
0 0 0000FF
799 0 0000FF
20 199 0000FF
20 200 00FF00
780 399 00FF00
20 400 FF0000
799 599 FF0000
-1 0 000000
800 599 000000
0 600 000000
TABLE
[ $failures -eq 0 ] && echo "window pattern checked" || exit 1
