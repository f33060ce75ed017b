#!/usr/bin/env bash
# The name field keeps the keyboard, in the real game: on the first-player
# screen (OK and Cancel disabled while the name is empty and nobody plays
# yet) clicks on the disabled OK and Cancel, on the avatar's arrow and on the
# empty panel each leave the typing in the name field: "A", "n", "n", "e"
# typed after them all show there, and OK makes the player "Anne".
# Usage: name_focus_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

edit_field=244x32+278+182
avatar=110x110+345+257
ok_button=180x46+210+415

# Clicks at X Y (after the pointer has rested there, so that the hover is
# not what changes), types LETTER and expects it in the name field.
click_then_type() {
  local name=$1 x=$2 y=$3 letter=$4 since
  hover "$x" "$y"
  stable "at-$name"
  click "$x" "$y"
  stable "clicked-$name"
  since=clicked-$name
  type_text "$letter"
  if differs_within 50 "$since"; then
    stable "typed-$name"
  else
    keep "typed-$name"
  fi
  [ "$(differ "$WORK/step-$since.rgb" "$WORK/step-typed-$name.rgb" "$edit_field")" -gt 100 ] ||
    fail "after a click on $name, \"$letter\" did not go into the name field"
}

game_start || session_end
settled first-player 3
click_then_type disabled-ok 300 438 A
[ "$(differ "$WORK/step-at-disabled-ok.rgb" "$WORK/step-clicked-disabled-ok.rgb" "$ok_button")" = 0 ] ||
  fail "OK took the click before there was a name"
click_then_type disabled-cancel 500 438 n
click_then_type arrow 508 312 n
[ "$(differ "$WORK/step-at-arrow.rgb" "$WORK/step-clicked-arrow.rgb" "$avatar")" != 0 ] ||
  fail "the arrow did not step the avatar"
click_then_type panel 200 380 e
click 300 438                                      # OK
in_menu changed menu "$(last_step)"
quit_by_esc 1
profiles=$WORK/appdata/Tervanik/Quorvel/PROFILES/profiles.xml
"$GAME/../tools/qscramble" "$profiles" "$WORK/profiles.xml" >/dev/null 2>&1 ||
  fail "cannot read the profiles back"
grep -q '"Anne"' "$WORK/profiles.xml" ||
  fail "the player is not Anne: $(grep -o 'Name="[^"]*"' "$WORK/profiles.xml" | tr '\n' ' ')"
session_end
