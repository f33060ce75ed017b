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
greeting=800x50+0+175           # the main menu's greeting line

# Waits until the page text differs from step-SINCE's, then until it rests
# (two captures in a row alike), and keeps the picture as step-NAME.png.
# The demo field beside it never rests (its bubbles wobble), and its pointer
# moves and presses right of it. One process polls (qgrab): a shell loop of
# captures, on a loaded machine, looked seldom enough to miss a page of two
# shots.
page_turns() {
  local name=$1 since=$2
  poll_picture 120000 50 "$pid" apart "$WORK/step-$since.rgb" ge 1 "$text_area" &&
    poll_picture 60000 50 "$pid" stable 1 "$text_area" ||
    fail "the page did not turn after $since"
  keep "$name"
}

game_start || session_end
first_player_ann
click $(menu_button howtoplay)   # How to play
page_turns page-1 menu
page_turns page-2 page-1
page_turns page-3 page-2
page_turns page-4 page-3
[ "$(differ "$WORK/step-page-1.rgb" "$WORK/step-page-3.rgb" "$field_area")" != 0 ] ||
  fail "the demo field did not play"
# The screensaver fades in on page 4 and out again before page 1: it is
# caught while it shows, however briefly a loaded machine shows it.
poll_picture 60000 50 "$pid" apart "$WORK/step-page-3.rgb" ge 20000 "$saver_area" ||
  fail "page 4 does not show the screensaver"
keep page-4-screensaver
page_turns again page-4
[ "$(differ "$WORK/step-page-1.rgb" "$WORK/step-again.rgb" "$text_area")" = 0 ] ||
  fail "the demonstration did not start again at page 1"
click 540 543                    # Close
in_menu changed menu-again again
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-menu-again.rgb" "$greeting")" = 0 ] ||
  fail "Close did not lead back to the main menu"
quit_by_esc 1
session_end
