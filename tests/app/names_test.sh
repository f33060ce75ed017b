#!/usr/bin/env bash
# Names and notes a new player meets, in the real game, on a machine without
# zenity and with a damaged top-ten file left by an earlier run: the
# damaged file is kept beside as 00000000.bin.damaged, one Alert box at the
# start names it and its copy, and it is written anew at the end; a name of
# blanks leaves OK disabled; a Chinese name is drawn in
# the greeting (a bitmap font) and in the name field (a TrueType font), each
# character differently, where boxes or "?" would all look alike (they are
# pasted: typing them needs an input method); the
# options' screensaver box carries the line that says what earns the saver;
# "Own picture" says in the Alert box that no file dialog is installed.
# Usage: names_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
fc-list ':charset=738b' file 2>/dev/null | grep . >/dev/null ||
  { echo "SKIP: no installed face has Chinese characters (scripts/setup installs one)"; exit 77; }
record_boxes
profiles=$WORK/appdata/Tervanik/Quorvel/PROFILES
mkdir -p "$profiles"
printf 'record' > "$profiles/00000000.bin"
# No zenity on the game's path (nor anything else it could start).
GAME_WRAP="PATH=$WORK/empty-path"

# Typing a Chinese character needs an input method; the player's clipboard
# brings it as well (Ctrl+V pastes into the name field).
paste_text() {
  command -v xclip >/dev/null || { echo "SKIP: xclip is not installed (scripts/setup installs it)"; exit 77; }
  printf '%s' "$1" | xclip -selection clipboard
  key ctrl+v
}

ok_button=180x46+210+415
edit_field=244x32+278+182
greeting=400x36+200+180

# The box comes while the game starts, before its window shows.
(cd "$PLAY_DIR" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy $GAME_WRAP ./quorvel) &
pid=$!
alert_box damaged-top-ten
case $ALERT_TEXT in
  "The top-ten file\\n$profiles/00000000.bin\\nwas cut short: "*"kept as\\n$profiles/00000000.bin.damaged") ;;
  *) fail "the alert says: $ALERT_TEXT" ;;
esac
find_window || { fail "no window titled Quorvel"; session_end; }
settled first-player 3
[ "$(cat "$profiles/00000000.bin.damaged" 2>/dev/null)" = record ] ||
  fail "the damaged top-ten file was not kept beside"
type_text "   "
stable typed-blanks
[ "$(differ "$WORK/step-first-player.rgb" "$WORK/step-typed-blanks.rgb" "$ok_button")" = 0 ] ||
  fail "a name of blanks enabled OK"
hover 300 438
stable blanks-at-ok                                # the game draws its own pointer
click 300 438                                      # OK, disabled
differs_within 20 blanks-at-ok && fail "OK took a name of blanks"
click 400 198                                      # back into the name field
key End BackSpace BackSpace BackSpace
stable cleared
paste_text "王"
changed typed-wang cleared
[ "$(differ "$WORK/step-cleared.rgb" "$WORK/step-typed-wang.rgb" "$ok_button")" != 0 ] ||
  fail "a real name did not enable OK"
key BackSpace
changed cleared-again typed-wang
paste_text "李"
changed typed-li cleared-again
[ "$(differ "$WORK/step-typed-wang.rgb" "$WORK/step-typed-li.rgb" "$edit_field")" -gt 100 ] ||
  fail "two Chinese characters look alike in the name field (boxes?)"
key BackSpace
changed cleared-third typed-li
paste_text "王"
changed typed-wang-again cleared-third
click 300 438                                      # OK
in_menu changed menu-wang typed-wang-again

# A second player with another character: the greetings differ.
click $(menu_button players)
region_changes menu-wang 400x300+200+150 100000
stable list
click 622 319                                      # New
changed new-player list
paste_text "李"
changed typed-second new-player
click 300 438                                      # OK
changed list-two typed-second
click 300 483                                      # Play
in_menu changed menu-li list-two
[ "$(differ "$WORK/step-menu-wang.rgb" "$WORK/step-menu-li.rgb" "$greeting")" -gt 300 ] ||
  fail "the greetings of two Chinese names look alike (question marks?)"

# The options: the screensaver box is not earned yet, and says so.
click $(menu_button options)
region_changes menu-li 400x300+200+150 100000
stable options
key Escape
in_menu changed menu-after-options options

# Own picture: no file dialog is installed, the Alert box says so, and the
# game goes on.
click $(menu_button edit)
region_changes menu-after-options 400x300+200+150 100000
stable edit
click 582 312                                      # Own picture
alert_box no-zenity
[ "$ALERT_TEXT" = "No file dialog is installed: the game needs zenity to choose a file." ] ||
  fail "the alert says: $ALERT_TEXT"
stable edit-after-alert
key Escape
in_menu changed menu-end edit-after-alert
quit_by_esc 1
[ "$(stat -c %s "$profiles/00000000.bin")" = 724 ] || fail "the top-ten file was not written anew"
[ "$(cat "$profiles/00000000.bin.damaged")" = record ] || fail "the kept copy changed"
[ "$(wc -l < "$QUORVEL_MSGBOX_LOG")" = 2 ] || fail "boxes: $(cut -f3- "$QUORVEL_MSGBOX_LOG")"
session_end
