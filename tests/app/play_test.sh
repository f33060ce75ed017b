#!/usr/bin/env bash
# Plays the game the way a new player would: the preloader, the first player
# "Ann", the main menu, a solo game with a few shots, back to the menu and
# out; then a second start, which must greet Ann with the same main menu.
# Usage: play_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

game_start || session_end
first_player_ann
click 400 278                    # Solo game
changed solo menu
for x in 250 330 400 470 550 300 420 520; do
  since=$(last_step)
  click "$x" 200
  changed "shot-$x" "$since"
done
last=$WORK/step-$(last_step).png
[ "$(differ "$WORK/step-solo.png" "$last" 180x300+0+300)" != 0 ] || fail "the score did not change"
[ "$(differ "$WORK/step-solo.png" "$last" 420x300+190+40)" != 0 ] || fail "the field did not change"
key Escape
changed back-in-menu "$(basename "$last" .png | sed "s/step-//")"
key Escape
wait_end 1

game_start || session_end
stable preloader-again
click 700 560                    # away from the menu buttons that follow
# The menu greets Ann with the very line of the first start (the pointer
# stands elsewhere in both pictures); the preloader may end by itself.
greeted=0
for i in $(seq 1 600); do
  if shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-menu.rgb" "$WORK/now.rgb" 800x50+0+175)" = 0 ]; then
    greeted=1
    break
  fi
  sleep 0.1
done
stable menu-again
[ $greeted = 1 ] || fail "the second start does not greet Ann as the first did"
key Escape
wait_end 2

[ -f "$WORK/appdata/Tervanik/Quorvel/PROFILES/profiles.xml" ] || fail "no profiles file"
session_end
