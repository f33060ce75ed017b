#!/usr/bin/env bash
# A file chosen as an own picture that is none, in the real game: on the
# first-player screen, "Own picture" with a text file named notes.jpg shows
# one Alert box that names the file and says it is no JPEG picture; a BMP
# file cut short, one box that names it and says it cannot be read. After
# each box the screen goes on (a name typed shows in the field) and no other
# box follows; the avatar stays as it was.
# The file dialog is a stand-in zenity on PATH that answers with the file
# named in <work>/answer.
# Usage: picture_file_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
record_boxes

mkdir -p "$WORK/bin" "$WORK/pictures"
printf 'Shopping: bread, milk.\n' > "$WORK/pictures/notes.jpg"
convert -size 40x40 xc:"#3060c0" -type TrueColor "bmp3:$WORK/pictures/whole.bmp" ||
  fail "cannot make the picture file"
head -c 300 "$WORK/pictures/whole.bmp" > "$WORK/pictures/cut.bmp"
printf '#!/bin/sh\ncat "%s"\n' "$WORK/answer" > "$WORK/bin/zenity"
chmod +x "$WORK/bin/zenity"
export PATH="$WORK/bin:$PATH"

avatar=110x110+345+257
edit_field=244x32+278+182

# Chooses FILE with Own picture; one Alert box (kept as alert-NAME.png) must
# say TOLD and name the file on a line of its own, and the screen must go
# on: TYPED typed into the name field shows there.
refused() {
  local name=$1 file=$2 told=$3 typed=$4 since
  echo "$file" > "$WORK/answer"
  hover 582 312                                    # the game draws its own pointer
  stable "before-$name"
  since=before-$name
  click 582 312                                    # Own picture
  alert_box "$name" || return
  [ "$ALERT_TEXT" = "$told\\n$file" ] || fail "the box for $name says: $ALERT_TEXT"
  stable "after-$name"
  type_text "$typed"
  # A letter or two: more than the caret's blink (about 150 bytes), less
  # than what a whole screen's change must reach.
  region_changes "after-$name" "$edit_field" 400 ||
    fail "the name field did not take $typed after the box for $name"
  stable "typed-$name"
  [ "$(differ "$WORK/step-$since.rgb" "$WORK/step-typed-$name.rgb" "$avatar")" = 0 ] ||
    fail "the avatar changed after $name"
  [ -z "$(alert_window)" ] || fail "a second box followed the one for $name"
}

game_start || session_end
settled first-player 3
refused not-jpeg "$WORK/pictures/notes.jpg" "This file is not a JPEG picture:" "A"
refused cut-bmp "$WORK/pictures/cut.bmp" "This picture cannot be read:" "nn"
[ "$(wc -l < "$QUORVEL_MSGBOX_LOG")" = 2 ] || fail "boxes: $(cut -f3- "$QUORVEL_MSGBOX_LOG" | tr '\n' '|')"
[ -e "$WORK/appdata/Tervanik/Quorvel/PROFILES/pict/00000000.bin" ] && fail "a picture was kept"
click 300 438                                      # OK
in_menu changed menu "$(last_step)"
quit_by_esc 1
session_end
