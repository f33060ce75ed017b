#!/usr/bin/env bash
# Switching players in the real game, the way a player does it: with Ann
# made on the first-player screen, Players -> Play keeps Ann; Players -> New
# "Bea" -> OK -> Play greets Bea; choosing Ann in the list and Play greets
# Ann again; New "Cy" -> OK -> Cancel keeps Ann greeted and Cy on the list,
# and Play on Cy greets Cy. The program must go on after every Play (it
# used to close its window and show two alerts). Then Esc on the main menu
# asks before quitting: Esc and No keep the game, Enter on the question
# ends it. No message box appears at all.
# Usage: switch_players_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
record_boxes

greeting=400x36+200+180          # no bubble floats this high
play=(300 483) cancel=(500 483) new=(622 319) ok=(300 438)
line_y() { echo $((157 + 25 * $1)); }

# The greeting as it stands now against step-NAME (polled: a sparkle may pass).
greeting_apart() {
  local i
  for i in $(seq 1 100); do
    shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-$1.rgb" "$WORK/now.rgb" "$greeting")" = 0 ] && break
    sleep 0.05
  done
  differ "$WORK/step-$1.rgb" "$WORK/now.rgb" "$greeting"
}
alive() { kill -0 "$pid" 2>/dev/null || { fail "the program ended $*"; session_end; }; }
to_list() {
  click $(menu_button players)
  region_changes "$2" 400x300+200+150 100000 || fail "Players did not open the list"
  stable "$1"
}
# Play or Cancel on the list, then the menu.
leave_list() {
  click "$2" "$3"
  in_menu changed "$1" "$4"
  alive "after $5"
}
new_player() {
  local name=$1 since=$2
  click "${new[@]}"
  changed "new-$name" "$since"
  type_text "$name"
  changed "typed-$name" "new-$name"
  click "${ok[@]}"
  changed "list-$name" "typed-$name"
}

game_start || session_end
first_player_ann                                  # step-menu greets Ann

to_list list-ann menu
leave_list menu-ann "${play[@]}" list-ann "Play with the same player"
[ "$(greeting_apart menu)" = 0 ] || fail "Play without a change does not greet Ann"

to_list list-one menu-ann
new_player Bea list-one
leave_list menu-bea "${play[@]}" list-Bea "Play for a new player"
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-menu-bea.rgb" "$greeting")" != 0 ] || fail "the menu does not greet Bea"

to_list list-two menu-bea
click 300 "$(line_y 0)"                           # Ann
changed list-ann-chosen list-two
leave_list menu-ann-again "${play[@]}" list-ann-chosen "Play for another player"
[ "$(greeting_apart menu)" = 0 ] || fail "choosing Ann does not greet Ann again"

to_list list-before-cy menu-ann-again
new_player Cy list-before-cy
leave_list menu-after-cancel "${cancel[@]}" list-Cy "Cancel"
[ "$(greeting_apart menu)" = 0 ] || fail "Cancel changed the player"
to_list list-kept menu-after-cancel
[ "$(differ "$WORK/step-list-kept.rgb" "$WORK/step-list-ann-chosen.rgb" 300x25+160+195)" != 0 ] ||
  fail "Cancel threw away the player just made"
click 300 "$(line_y 2)"                           # Cy
changed list-cy-chosen list-kept
leave_list menu-cy "${play[@]}" list-cy-chosen "Play for a player kept by Cancel"
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-menu-cy.rgb" "$greeting")" != 0 ] &&
  [ "$(differ "$WORK/step-menu-bea.rgb" "$WORK/step-menu-cy.rgb" "$greeting")" != 0 ] ||
  fail "the menu does not greet Cy"

# Esc asks first; Esc on the question and its No keep the game.
key Escape
in_menu changed quit-question menu-cy
alive "at the first Esc"
key Escape
in_menu changed menu-kept quit-question
alive "at Esc on the question"
[ "$(greeting_apart menu-cy)" = 0 ] || fail "Esc on the question did not lead back to the menu"
key Escape
in_menu changed quit-question-again menu-kept
[ "$(bytes_apart "$WORK/step-quit-question.rgb" "$WORK/step-quit-question-again.rgb")" -lt 120000 ] ||
  fail "the second question looks different"
click 490 359                                      # No
in_menu changed menu-no quit-question-again
alive "at No"
quit_by_esc 1

# The file holds the three players, Cy current.
"$GAME/../tools/qscramble" "$WORK/appdata/Tervanik/Quorvel/PROFILES/profiles.xml" "$WORK/profiles.txt" ||
  fail "cannot read the profiles file"
grep -q 'Default="Cy"' "$WORK/profiles.txt" || fail "Cy is not the current player: $(cat "$WORK/profiles.txt")"
for name in Ann Bea Cy; do
  grep -q "iProfileName=\"$name\"" "$WORK/profiles.txt" || fail "$name is not in the profiles file"
done
[ ! -s "$QUORVEL_MSGBOX_LOG" ] || fail "message boxes appeared: $(cut -f3- "$QUORVEL_MSGBOX_LOG")"
session_end
