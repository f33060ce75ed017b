#!/usr/bin/env bash
# Opens the how-to-play demonstration from the main menu and watches it: the
# recorded game plays on its field while the page text turns from page 1 to
# page 4, where the screensaver picture fades in, and then starts again at
# page 1; Close leads back to the same main menu.
# Usage: howtoplay_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

text_area=420x150+330+104       # the page number and the page text
field_area=232x340+49+138       # the demo field's frame
saver_area=240x170+420+290      # where page 4 shows the screensaver
still_area=470x600+330+0        # right of the field: the texts, the mouse, the screensaver
greeting=800x50+0+175           # the main menu's greeting line

# The demo field never rests (its bubbles wobble), so a screen of the
# demonstration counts as settled when two captures in a row agree in AREA
# (default: right of the field); it is kept as step-<name>.png. The demo's
# pointer moves and presses there while a page plays, and on a loaded
# machine, whose captures lie far apart, two rarely agree before the page
# has turned: a page is known by its text, settled alone.
stable_still() {
  local name=$1 area=${2:-$still_area} i
  rm -f "$WORK/previous.rgb"
  for i in $(seq 1 600); do
    if shot "$WORK/now.rgb"; then
      if [ -f "$WORK/previous.rgb" ] && [ "$(differ "$WORK/now.rgb" "$WORK/previous.rgb" "$area")" = 0 ]; then
        keep "$name"
        return 0
      fi
      cp "$WORK/now.rgb" "$WORK/previous.rgb"
    fi
    sleep 0.05
  done
  fail "the picture never settled at $name"
  keep "$name"
}
# Waits until the picture differs from step-<since> inside AREA, then
# settles as above (in SETTLE, default right of the field).
changed_in() {
  local name=$1 since=$2 area=$3 settle=${4:-$still_area} i
  for i in $(seq 1 1200); do
    if shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-$since.rgb" "$WORK/now.rgb" "$area")" -gt 0 ]; then
      stable_still "$name" "$settle"
      return 0
    fi
    sleep 0.1
  done
  fail "nothing changed in $area after $since"
  keep "$name"
}

game_start || session_end
first_player_ann
click $(menu_button howtoplay)   # How to play
changed_in page-1 menu "$text_area" "$text_area"
changed_in page-2 page-1 "$text_area" "$text_area"
changed_in page-3 page-2 "$text_area" "$text_area"
# Page 4 is kept once the screensaver has faded in and the pointer gone.
changed_in page-4 page-3 "$text_area"
[ "$(differ "$WORK/step-page-1.rgb" "$WORK/step-page-3.rgb" "$field_area")" != 0 ] ||
  fail "the demo field did not play"
[ "$(differ "$WORK/step-page-3.rgb" "$WORK/step-page-4.rgb" "$saver_area")" != 0 ] ||
  fail "page 4 does not show the screensaver"
changed_in again page-4 "$text_area" "$text_area"
[ "$(differ "$WORK/step-page-1.rgb" "$WORK/step-again.rgb" "$text_area")" = 0 ] ||
  fail "the demonstration did not start again at page 1"
click 540 543                    # Close
in_menu changed menu-again again
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-menu-again.rgb" "$greeting")" = 0 ] ||
  fail "Close did not lead back to the main menu"
quit_by_esc 1
session_end
