#!/usr/bin/env bash
# Opens the how-to-play demonstration from the main menu and watches it: the
# recorded game plays on its field while the page text turns from page 1 to
# page 4, where the screensaver picture fades in; Close leads back to the
# same main menu.
# Usage: howtoplay_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

text_area=420x150+330+104       # the page number and the page text
field_area=232x340+49+138       # the demo field's frame
saver_area=240x170+420+290      # where page 4 shows the screensaver
greeting=800x50+0+175           # the main menu's greeting line

# Waits until the picture differs from step-<since> inside AREA, then
# settles and keeps it as step-<name>.png.
changed_in() {
  local name=$1 since=$2 area=$3 i
  for i in $(seq 1 1200); do
    if shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-$since.rgb" "$WORK/now.rgb" "$area")" -gt 0 ]; then
      stable "$name"
      return 0
    fi
    sleep 0.1
  done
  fail "nothing changed in $area after $since"
  keep "$name"
}

game_start || session_end
first_player_ann
click 400 418                    # How to play
changed page-1 menu
changed_in page-2 page-1 "$text_area"
changed_in page-3 page-2 "$text_area"
changed_in page-4 page-3 "$text_area"
[ "$(differ "$WORK/step-page-1.rgb" "$WORK/step-page-3.rgb" "$field_area")" != 0 ] ||
  fail "the demo field did not play"
changed_in screensaver page-4 "$saver_area"
click 540 543                    # Close
changed menu-again screensaver
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-menu-again.rgb" "$greeting")" = 0 ] ||
  fail "Close did not lead back to the main menu"
key Escape
wait_end 1
session_end
