#!/usr/bin/env bash
# A level's two ends, from games saved halfway: a player whose saved level
# needs one shot to clear is asked whether to continue (Esc goes back to the
# menu), continues, clears it, sees "Level complete" and goes on to level 2
# with any key; a player whose field is full loses with that shot, sees
# "Level failed" and goes back to the menu with Esc.
# Usage: level_end_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

# A saved solo level: "Cleo" on level 1 with the field state STATE (shots
# left, shots per line and the gun's two colours as letters, then the cells
# row by row: '`' empty, 'a' the first colour).
save_cleo() {
  local profiles="$WORK/appdata/Tervanik/Quorvel/PROFILES"
  mkdir -p "$profiles"
  echo "<UserProfiles Default='Cleo'><Profile iProfileName='Cleo' iSoloLevel='0' iSoloTotalScore='500'" \
       "iCurrentSoloLevelData='$1' iShowHelp='0' iMusic='0' iSound='0' iFullScreen='0' iAvID='4'/></UserProfiles>" \
    > "$WORK/profile.plain"
  "$GAME/../tools/qscramble" "$WORK/profile.plain" "$profiles/profiles.xml" || fail "cannot write the profile"
}
rows() { local r; for r in $(seq 1 "$1"); do printf '%s' "$2"; done; }
# Through the preloader to the main menu, then Solo: the saved game asks.
to_question() {
  game_start || session_end
  past_preloader "menu-$1"
  click $(menu_button solo)
  in_menu changed "question-$1" "menu-$1"
}
# Waits until the box in the middle differs from step-SINCE (a shot comes
# first, the box after it), then until the picture stands still.
popup_over() {
  local name=$1 since=$2
  region_changes "$since" $popup 20000
  settled "$name" 1
  [ "$(differ "$WORK/step-$since.rgb" "$WORK/step-$name.rgb" $popup)" -gt 20000 ] || fail "no box at $name"
}
popup=400x260+200+170
level_value=180x40+0+215
field=420x540+190+40

# Two bubbles of the first colour in the top left corner and a gun of the
# same colour: one shot beside them pops all three and clears the level.
save_cleo "eaaa$(printf '%s' 'aa````````')$(rows 11 '``````````')"
to_question one
[ "$(differ "$WORK/step-menu-one.rgb" "$WORK/step-question-one.rgb" $popup)" != 0 ] ||
  fail "Solo did not ask about the saved game"
key Escape
in_menu changed menu-after-esc question-one
[ "$(differ "$WORK/step-menu-one.rgb" "$WORK/step-menu-after-esc.rgb" 800x40+0+162)" = 0 ] ||
  fail "Esc did not lead back to the main menu"
click $(menu_button solo)
in_menu changed question-again menu-after-esc
click 305 360                    # Continue
in_menu changed saved-game question-again
[ "$(differ "$WORK/step-question-again.rgb" "$WORK/step-saved-game.rgb" 80x80+190+40)" != 0 ] ||
  fail "the saved bubbles are not in the field"
click 345 300                    # up and left, beside the two bubbles
popup_over complete saved-game
key space                        # any key goes on
in_menu changed level-two complete
settled level-two 1
[ "$(differ "$WORK/step-saved-game.rgb" "$WORK/step-level-two.rgb" $level_value)" != 0 ] ||
  fail "the level shown beside the field did not change"
[ "$(differ "$WORK/step-complete.rgb" "$WORK/step-level-two.rgb" $field)" != 0 ] ||
  fail "the next level's field did not come"
key Escape
in_menu changed menu-after-game level-two
quit_by_esc 1

# Every row full of two colours that never make a group, no shot left before
# the next line, and a gun of a third colour: the line that this shot brings
# pushes the bubbles over the bottom.
save_cleo "aabc$(rows 11 'adadadadad')$(rows 1 '``````````')"
to_question two
click 305 360                    # Continue
in_menu changed full-game question-two
click 345 300
popup_over failed full-game
key Escape
in_menu changed menu-after-failure failed
[ "$(differ "$WORK/step-menu-two.rgb" "$WORK/step-menu-after-failure.rgb" 800x40+0+162)" = 0 ] ||
  fail "Esc on the lost level did not lead back to the main menu"
quit_by_esc 2
session_end
