#!/usr/bin/env bash
# With the lobby the game ships, whose server cannot be reached, the real
# game says so where the player looks: the top ten's "Online" tab shows, over
# its empty list, a line that the lobby cannot be reached (gone again on the
# player's own tab); a duel played alone offers the lobby's login beside the
# field, and the login screen carries the same line above its buttons before
# OK closes it.
# Usage: offline_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

status_line=344x24+228+299          # over the top ten's list
login_line=460x24+170+353           # between the login's fields and buttons
banner_button=180x46+560+330
login_title=520x34+140+112          # "Log in to the lobby"; how to play has little text there
status_text=400x20+200+292          # the status line's letters, and the login's line's
login_text=400x20+200+347

# Bright pixels (text) inside a rectangle WxH+X+Y of a screenshot, per thousand.
bright() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 75% -format "%[fx:int(mean*1000)]" info: 2>/dev/null
}
# Whether two lines of text in screenshots are the same text: the columns
# of their rectangles (of one size) that hold ink agree but for a few (the
# edges of the letters blend into different backgrounds). Two texts of other
# letters or lengths differ in scores of columns.
# same_text SHOT1 REGION1 SHOT2 REGION2
same_text() {
  local width=${2%%x*}
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 40% -scale "${width}x1!" -threshold 0 "$WORK/ink-a.png"
  convert "$3" -crop "$4" +repage -colorspace Gray -threshold 40% -scale "${width}x1!" -threshold 0 "$WORK/ink-b.png"
  [ "$(compare -metric AE "$WORK/ink-a.png" "$WORK/ink-b.png" null: 2>&1)" -lt 20 ]
}

game_start || session_end
first_player_ann

click $(menu_button top10)
changed top-mine menu
[ "$(bright "$WORK/step-top-mine.png" "$status_line")" = 0 ] || fail "the own table shows a line over its list"
click 590 155                      # Online
region_changes top-mine "$status_line" 300 || fail "the online tab shows no line over its list"
settled top-online 2
[ "$(bright "$WORK/step-top-online.png" "$status_line")" -gt 0 ] || fail "the online tab says nothing"
click 215 155                      # the own table again
changed top-mine-again top-online
[ "$(bright "$WORK/step-top-mine-again.png" "$status_line")" = 0 ] || fail "the line stayed on the own table"
key Escape
in_menu changed menu-after-top top-mine-again

# A duel: the lobby answers the request for an opponent with a connection
# error, the player plays alone and the banner rotates between how to play
# and the login; how to play (known by the little text where the login has
# its title) is closed and the next button tried until the login opens.
click $(menu_button duel)
region_changes menu-after-top "$banner_button" 1500 || fail "the lone duel shows no banner button"
login=0
for round in 1 2 3 4 5 6; do
  hover 120 420
  in_menu stable "duel-$round"
  region_changes "duel-$round" "$banner_button" 1 >/dev/null
  keep "button-$round"
  click 650 353
  changed "banner-screen-$round" "button-$round"
  if [ "$(bright "$WORK/step-banner-screen-$round.png" "$login_title")" -gt 50 ]; then
    login=1
    break
  fi
  key Escape
  changed "back-$round" "banner-screen-$round"
done
[ $login = 1 ] || fail "the banner never opened the login"
settled login 2
[ "$(bright "$WORK/step-login.png" "$login_line")" -gt 0 ] || fail "the login does not say that the lobby cannot be reached"
# The top ten's line, in the same font, said so too: not still asking.
same_text "$WORK/step-top-online.png" "$status_text" "$WORK/step-login.png" "$login_text" ||
  fail "the online tab's line is not the login's: the lobby cannot be reached"
click 300 438                      # OK
changed after-login login
key Escape
in_menu changed menu-after-duel after-login
quit_by_esc 1
session_end
