#!/usr/bin/env bash
# Runs the GUI demo's text dialog on a virtual X display, types into its
# TrueType edit with xdotool (non-ASCII letters included), pastes a clipboard
# text with CR, LF and TAB through Ctrl+V, types into the bitmap-font edit,
# and checks the texts the edits end with and the screenshots before and
# after.
# Waits poll: for the window, for its final geometry, and for two equal
# successive screenshots.
# Usage: text_demo_test.sh <gui_demo> <its data folder> <work folder> <LSan suppressions>
set -uo pipefail
demo=$1 data=$2 work=$3 supp=$4
for tool in xvfb-run xwd convert compare xdotool xclip xmodmap; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work"
# The program's own leaks are the unit tests' concern; here a display
# library that is unloaded at exit leaves allocations LSan cannot name.
export LSAN_OPTIONS="suppressions=$supp" ASAN_OPTIONS="detect_leaks=0" DEMO="$demo" DATA="$data" WORK="$work"
# No session bus, as no_session_bus in tests/app/game_session.sh says why.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus

xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
  cd "$WORK" || exit 1
  # xdotool types a letter the keymap lacks by binding it to a spare key
  # for the moment of the press: a program that reads the press after the
  # binding is undone (on a busy machine) finds no letter. The letters
  # typed here are in the keymap before the program starts.
  xmodmap -e "keycode any = ediaeresis Ediaeresis" -e "keycode any = Cyrillic_zhe Cyrillic_ZHE" ||
    { echo "xmodmap failed"; exit 1; }
  # The demo runs in its data folder; what it prints and captures stay here.
  ( cd "$DATA" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 GUI_DEMO_DIALOG=text_demo.xml "$DEMO" ) \
    > texts.txt 2> demo.err & pid=$!
  # The window is final when two polls find the same visible window with the
  # same geometry (a first window may be replaced while the program starts).
  wid= last=
  for i in $(seq 1 300); do
    wid=$(xdotool search --onlyvisible --name "^Quorvel$" 2>/dev/null | head -1)
    now="$wid $(xdotool getwindowgeometry "$wid" 2>/dev/null | tr -d "\n")"
    [ -n "$wid" ] && [ "$now" = "$last" ] && break
    last=$now
    sleep 0.2
  done
  [ -n "$wid" ] || { echo "no window"; kill -TERM $pid; exit 1; }
  # shot NAME: polls until two successive screenshots agree (the caret may
  # blink between two polls; it stands still for 330 ms at a time).
  shot() {
    local previous=
    for i in $(seq 1 200); do
      xwd -id "$wid" -silent > "$1.xwd" 2>/dev/null && convert "$1.xwd" "$1.png" 2>/dev/null
      if [ -n "$previous" ] && [ -s "$1.png" ] &&
         [ "$(compare -metric AE "$1.png" "$previous" null: 2>&1)" = 0 ]; then
        return 0
      fi
      cp "$1.png" "$1.prev.png" 2>/dev/null && previous=$1.prev.png
      sleep 0.1
    done
    return 1
  }
  # The dialog has appeared when its title is on the window.
  for i in $(seq 1 200); do
    shot before
    [ "$(convert before.png -format "%[hex:p{70,60}]" info: 2>/dev/null)" != "000000" ] &&
      [ "$(convert before.png -crop 250x80+55+30 -fill black -fuzz 20% +opaque "#F0F0F0" \
           -format "%[fx:mean>0.02]" info:)" = 1 ] && break
    sleep 0.1
  done
  xdotool mousemove --window "$wid" 150 336 click 1
  xdotool type --window "$wid" --delay 120 "Zoë ж"
  printf "pa\tst\r\ne€" | xclip -selection clipboard
  xdotool key --window "$wid" --delay 120 ctrl+v
  xdotool mousemove --window "$wid" 150 396 click 1
  xdotool type --window "$wid" --delay 120 "Abc"
  # The typed text is on the window when the bitmap edit shows ink.
  for i in $(seq 1 200); do
    shot after
    [ "$(convert after.png -crop 60x24+66+384 -fill white -fuzz 25% +opaque "#000000" \
         -format "%[fx:mean<0.97]" info:)" = 1 ] && break
    sleep 0.1
  done
  kill -TERM $pid
  wait $pid
  echo $? > exit_code
'

failures=0
check() {  # check <what> <expected> <actual>
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected $2, got $3"
    failures=$((failures + 1))
  fi
}
cd "$work" || exit 1
[ -s after.png ] || { echo "FAIL: no screenshot"; cat demo.err 2>/dev/null | tail -20; exit 1; }
check "exit code" 0 "$(cat exit_code)"
check "TrueType edit" "name=Zoë жpaste€" "$(grep '^name=' texts.txt)"
check "bitmap edit" "code=Abc" "$(grep '^code=' texts.txt)"
check "window size" "800 600" "$(convert after.png -format '%w %h' info:)"

between() {  # between <what> <low> <high> <value>
  if [ "$4" -lt "$2" ] || [ "$4" -gt "$3" ]; then
    echo "FAIL: $1: $4 is not within $2..$3"
    failures=$((failures + 1))
  fi
}
# ink <picture> <w>x<h>+<x>+<y> <colour>: the share of the area (in %) whose
# pixels are within 20% of the colour.
ink() {
  convert "$1" -crop "$2" -fuzz 20% -fill magenta -opaque "$3" -fuzz 0 -fill black +opaque magenta \
    -fill white -opaque magenta -format "%[fx:int(100*mean+0.5)]" info:
}
# The selection bar behind the third row of both columns, drawn at full
# alpha (which may lose a step per channel).
between "selection bar" 95 100 "$(ink after.png 20x20+200+172 '#3060A0')"
between "selection bar" 95 100 "$(ink after.png 20x20+300+172 '#3060A0')"
between "no bar above" 0 0 "$(ink after.png 20x20+200+147 '#3060A0')"
# The title is drawn in light ink; the rows below the bar in grey ink.
between "title ink" 5 40 "$(ink after.png 200x70+60+36 '#F0F0F0')"
between "row ink" 3 40 "$(ink after.png 150x20+60+122 '#E0E0E0')"
# The edits were empty before and hold dark text after.
between "empty TrueType edit" 0 1 "$(ink before.png 300x24+70+324 '#101010')"
between "TrueType edit text" 4 40 "$(ink after.png 150x24+66+324 '#101010')"
between "empty bitmap edit" 0 1 "$(ink before.png 300x24+70+384 '#000000')"
between "bitmap edit text" 4 40 "$(ink after.png 50x24+66+384 '#000000')"
[ $failures -eq 0 ] && echo "text demo checked" || exit 1
