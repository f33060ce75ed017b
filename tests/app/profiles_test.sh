#!/usr/bin/env bash
# The player screens in the real game: with one player (Ann, made on the
# first-player screen), the player list makes a second player Bea with a
# built-in avatar stepped to by the arrows and then an own picture chosen in
# the file dialog, plays as Bea (the menu greets her), deletes her after the
# question (Up and Down move in the list first) and plays as Ann again (the
# menu greets Ann as before); the edit screen holds her name and Esc leaves it.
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
greeting=400x36+200+180           # no bubble floats this high
# 0 when the menu greets as on step-menu.png (polled: particles may pass).
menu_line() {
  local i
  for i in $(seq 1 100); do
    shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-menu.rgb" "$WORK/now.rgb" "$greeting")" = 0 ] && break
    sleep 0.05
  done
  differ "$WORK/step-menu.rgb" "$WORK/now.rgb" "$greeting"
}
# From the menu to a screen over bg_wnd: waits until the middle of the
# picture is another, then settles (no bubbles float there any more).
leave_menu() {
  local name=$1 since=$2
  region_changes "$since" 400x300+200+150 100000
  stable "$name"
}
to_menu() { in_menu changed "$@"; }

game_start || session_end
first_player_ann
click 260 549                     # Players
leave_menu list-one menu
click 622 319                     # New
changed new-player list-one
type_text "Bea"
changed typed-bea new-player
# The right arrow, twice. A second click soon after the first at the same
# place is a double click, which a button does not take: a player clicks
# again, and so does this.
next_avatar() {
  local name=$1 since=$2 try
  for try in 1 2 3; do
    click 508 312
    poll_picture 2000 100 0 apart "$WORK/step-$since.rgb" ge 3000 "$new_avatar" && break
  done
  stable "$name"
}
next_avatar avatar-1 typed-bea
next_avatar avatar-2 avatar-1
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
to_menu menu-bea list-two
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-menu-bea.rgb" "$greeting")" != 0 ] || fail "the menu does not greet Bea"

click 260 549                     # Players
leave_menu list-bea menu-bea
key Up                            # the keys move in the list: Ann's avatar
changed list-up list-bea
[ "$(differ "$WORK/step-list-one.rgb" "$WORK/step-list-up.rgb" "$avatar")" = 0 ] ||
  fail "Up does not show Ann's avatar"
key Down
changed list-down list-up
[ "$(differ "$WORK/step-list-bea.rgb" "$WORK/step-list-down.rgb" "$avatar")" = 0 ] ||
  fail "Down does not show Bea's picture again"
click 622 371                     # Delete
changed question list-bea
click 310 359                     # Yes
changed list-after question
[ "$(differ "$WORK/step-list-one.rgb" "$WORK/step-list-after.rgb" 300x50+160+170)" = 0 ] ||
  fail "Bea is still on the list"
click 300 483                     # Play
to_menu menu-ann list-after
[ "$(menu_line)" = 0 ] || fail "the menu does not greet Ann as before"

# The edit screen holds the name (compared without the blinking caret);
# Esc goes back.
click 670 197                     # Edit
leave_menu edit-ann menu-ann
[ "$(differ "$WORK/step-edit-ann.rgb" "$WORK/step-typed.rgb" 40x26+286+186)" = 0 ] ||
  fail "the edit screen does not hold Ann"
key Escape
to_menu menu-back edit-ann
[ "$(menu_line)" = 0 ] || fail "Esc on the edit screen changed the player"
quit_by_esc 1
session_end
