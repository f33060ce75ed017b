#!/usr/bin/env bash
# Plays the game the way a new player would: the preloader, the first player
# "Ann", the main menu, a solo game (closing the how-to-play demonstration
# that a first game opens) with a few shots, back to the menu, the top ten's
# three tabs (the online one filled by a lobby that has a ranking), Esc on
# the quit question (the menu stays) and out;
# then a second start, which must greet Ann with the same main menu.
# Usage: play_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

# The lobby the game ships, but with a ranking of ten players to send.
ranking="Quill,9900;Rhea,9100;Sven,8800;Tova,8300;Ugo,7700;Vera,7100;Wim,6600;Xia,6000;Yann,5500;Zoe,5000"
sed "s|<Function name=\"getTop10\".*</Function>|<Function name=\"getTop10\" delayMs=\"200\"><FSCommand command=\"getTop10\" argument=\"$ranking\"/></Function>|" \
  "$GAME/800x600/ZembraMultiplayer.swf" > "$WORK/lobby.swf"
grep -q "$ranking" "$WORK/lobby.swf" || fail "the lobby's top ten could not be given a ranking"
use_lobby "$WORK/lobby.swf" || fail "no game folder with the test's lobby"

game_start || session_end
# The window manager shows the game's own icon. grep reads all of xprop's
# output: a grep -q that stopped early would kill xprop with SIGPIPE, and
# pipefail would call that a missing icon.
has_icon() { xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep "Icon (64 x 64)" >/dev/null; }
for i in $(seq 1 50); do has_icon && break; sleep 0.1; done
has_icon || fail "the window has no icon: $(xprop -id "$wid" WM_NAME WM_CLASS _NET_WM_ICON 2>&1 | head -3 | tr '\n' ' ')"
first_player_ann
click $(menu_button solo)        # Solo game
changed solo menu
# A new player's first level opens the how-to-play demonstration over the
# game once the field is ready; Close leads back to the game. The
# demonstration stands on the menu's backdrop, whose top right corner shows
# nothing else in either screen, while the game has a backdrop of its own.
for i in $(seq 1 600); do
  shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-menu.rgb" "$WORK/now.rgb" 130x90+670+0)" = 0 ] && break
  sleep 0.1
done
keep how-to-play
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-how-to-play.rgb" 130x90+670+0)" = 0 ] ||
  fail "the first game did not show how to play"
click 540 543                    # Close
changed solo-ready how-to-play
# The gun may still be busy with the last shot when a click comes, so a
# click that changed nothing is given again; an aim that still shoots
# nothing is left for the next. The aims point well below the bubbles: the
# group under the pointer pulses, and the picture must settle between shots.
shots=0
for x in 303 355 400 445 497 335 413 478; do
  since=$(last_step)
  for try in 1 2 3; do
    click "$x" 320
    if differs_within 50 "$since"; then
      stable "shot-$x"
      shots=$((shots + 1))
      break
    fi
  done
done
[ $shots -ge 4 ] || fail "only $shots of 8 aims shot"
last=$WORK/step-$(last_step).png
[ "$(differ "$WORK/step-solo-ready.png" "$last" 180x300+0+300)" != 0 ] || fail "the score did not change"
[ "$(differ "$WORK/step-solo-ready.png" "$last" 420x300+190+40)" != 0 ] || fail "the field did not change"
key Escape
in_menu changed back-in-menu "$(basename "$last" .png | sed "s/step-//")"

# The game just played is in the top ten: Ann's own scores list it, the
# players' best scores too; the online tab asks the lobby, whose ranking of
# ten fills the rows that Ann's one row leaves empty.
list_area=344x250+228+203
rows_below_first=344x200+228+253
click $(menu_button top10)
changed top-mine back-in-menu
click 400 155                    # every player's best score
changed top-players top-mine
[ "$(differ "$WORK/step-top-mine.rgb" "$WORK/step-top-players.rgb" 30x30+305+140)" != 0 ] ||
  fail "the second tab's radio button did not light"
click 590 155                    # online
changed top-online top-players
region_changes top-players $rows_below_first 2000 || fail "the online tab shows no ranking from the lobby"
stable top-ranking
[ "$(differ "$WORK/step-top-players.rgb" "$WORK/step-top-ranking.rgb" $list_area)" != 0 ] ||
  fail "the online tab shows the local scores"
key Escape
in_menu changed back-from-top top-ranking

# Esc on the quit question answers no: the question goes, the main menu
# stays and the game runs on.
in_menu stable before-kept
key Escape
in_menu changed kept-question before-kept
key Escape
in_menu changed kept-menu kept-question
program_gone && fail "Esc on the quit question ended the game"
# The buttons' column, which the question covers and no bubble crosses.
[ "$(differ "$WORK/step-before-kept.rgb" "$WORK/step-kept-menu.rgb" 256x290+272+225)" -lt 1500 ] ||
  fail "Esc on the quit question did not come back to the main menu"
quit_by_esc 1

game_start || session_end
in_menu stable preloader-again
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
in_menu stable menu-again
[ $greeted = 1 ] || fail "the second start does not greet Ann as the first did"
quit_by_esc 2

[ -f "$WORK/appdata/Tervanik/Quorvel/PROFILES/profiles.xml" ] || fail "no profiles file"
session_end
