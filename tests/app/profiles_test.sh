#!/usr/bin/env bash
# The player screens in the real game: with one player (Ann, made on the
# first-player screen), the player list makes a second player Bea with a
# built-in avatar stepped to by the arrows and then an own picture chosen in
# the file dialog, plays as Bea (the menu greets her), deletes her after the
# question and plays as Ann again (the menu greets Ann as before); the edit
# screen holds her name and Esc leaves it.
# The file dialog is a stand-in zenity on PATH that answers with a BMP file.
# Usage: profiles_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

# The player's picture: a wide BMP (fitted into 110 x 55 and centred), and
# the stand-in file dialog that chooses it.
mkdir -p "$WORK/bin"
convert -size 200x100 gradient:"#e04010-#f0e020" -type TrueColor "bmp3:$WORK/bea.bmp" ||
  fail "cannot make the picture file"
printf '#!/bin/sh\necho "%s"\n' "$WORK/bea.bmp" > "$WORK/bin/zenity"
chmod +x "$WORK/bin/zenity"
export PATH="$WORK/bin:$PATH"

avatar=110x110+567+147            # the avatar on the player list
new_avatar=110x110+345+257        # the avatar on the new-player screen
greeting=800x36+0+180
menu_line() { differ "$WORK/step-menu.rgb" "$WORK/step-$1.rgb" "$greeting"; }

game_start || session_end
first_player_ann
click 400 418                     # Players
changed list-one menu
click 622 319                     # New
changed new-player list-one
type_text "Bea"
changed typed-bea new-player
click 508 312                     # the right arrow, twice
changed avatar-1 typed-bea
click 508 312
changed avatar-2 avatar-1
[ "$(differ "$WORK/step-avatar-1.rgb" "$WORK/step-avatar-2.rgb" "$new_avatar")" != 0 ] ||
  fail "the arrow did not change the avatar"
click 582 312                     # own picture
changed own-picture avatar-2
[ "$(differ "$WORK/step-avatar-2.rgb" "$WORK/step-own-picture.rgb" "$new_avatar")" != 0 ] ||
  fail "the own picture is not shown"
[ -s "$WORK/appdata/Tervanik/Quorvel/PROFILES/pict/00000000.bin" ] || fail "no picture record"
click 300 438                     # OK
changed list-two own-picture
[ "$(differ "$WORK/step-list-one.rgb" "$WORK/step-list-two.rgb" 300x50+160+170)" != 0 ] ||
  fail "Bea is not on the list"
click 300 483                     # Play
changed menu-bea list-two
[ "$(menu_line menu-bea)" != 0 ] || fail "the menu does not greet Bea"

click 400 418                     # Players
changed list-bea menu-bea
click 622 371                     # Delete
changed question list-bea
click 310 359                     # Yes
changed list-after question
[ "$(differ "$WORK/step-list-one.rgb" "$WORK/step-list-after.rgb" 300x50+160+170)" = 0 ] ||
  fail "Bea is still on the list"
click 300 483                     # Play
changed menu-ann list-after
[ "$(menu_line menu-ann)" = 0 ] || fail "the menu does not greet Ann as before"

# The own name on the edit screen may stay (OK is on); Esc goes back.
click 672 197                     # Edit
changed edit-ann menu-ann
[ "$(differ "$WORK/step-edit-ann.rgb" "$WORK/step-typed.rgb" 260x36+270+180)" = 0 ] ||
  fail "the edit screen does not hold Ann"
key Escape
changed menu-back edit-ann
[ "$(menu_line menu-back)" = 0 ] || fail "Esc on the edit screen changed the player"
key Escape
wait_end 1
session_end
