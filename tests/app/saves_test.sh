#!/usr/bin/env bash
# What the game keeps, across three starts of the real game. First Ann is
# made. Then, with a top-ten record that holds her best score and the
# screensaver earned: "Clear" on the top ten asks first (No keeps the
# table, Yes empties it), and the options' screensaver box carries no note.
# Last, with the profile folder read-only: the first save that fails (the
# options take a copy of the profiles) shows one Alert box that names the
# folder, every later failure (Accept, the exit) is silent, the game goes
# on and ends normally, and the files are as they were. Clicks and keys on
# the game's window while the box is up are dropped.
# Usage: saves_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
record_boxes
profiles=$WORK/appdata/Tervanik/Quorvel/PROFILES
list=300x75+228+203                 # the top ten's first three lines
note=300x16+420+298                 # the line under the screensaver box

# The top-ten record with one entry, NAME and SCORE, in the table of every
# player's best: 3 tables of 10 entries (10 UTF-16 units and a 32-bit score
# each), the counts 3 and 10, each byte XORed with the low byte of its
# offset (record number 0).
write_top_ten() {
  local name=$1 score=$2 i escapes=""
  local -a bytes
  for i in $(seq 0 723); do bytes[i]=0; done
  for i in $(seq 0 $((${#name} - 1))); do bytes[240 + 2 * i]=$(printf '%d' "'${name:i:1}"); done
  for i in 0 1 2 3; do bytes[260 + i]=$(( (score >> (8 * i)) & 255 )); done
  bytes[720]=3 bytes[722]=10
  for i in $(seq 0 723); do escapes+=$(printf '\\x%02x' $(( bytes[i] ^ (i & 255) ))); done
  printf "$escapes" > "$profiles/00000000.bin"
}
# The registry value that says the player earned the screensaver.
earn_screensaver() {
  sed -i 's/^\(\[SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\]\)$/\1\n"ScreenSaverIsAble"=binary:54 72 75 65 00/' \
    "$QUORVEL_REGISTRY_DIR/HKLM.reg"
  grep -q ScreenSaverIsAble "$QUORVEL_REGISTRY_DIR/HKLM.reg" || fail "cannot earn the screensaver"
}
# A later start, past the preloader, to the menu that greets Ann as the
# first windowed menu did (kept as step-NAME). The first start's menu was
# full screen, scaled: not the same pixels.
restart_to_menu() {
  local i
  game_start || session_end
  past_preloader "$1"
  for i in $(seq 1 100); do
    shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-menu-1.rgb" "$WORK/now.rgb" 800x50+0+175)" = 0 ] && return 0
    sleep 0.1
  done
  fail "the menu at $1 does not greet Ann"
}
to_screen() {
  click $(menu_button "$2")
  region_changes "$3" 400x300+200+150 100000 || fail "$2 did not open"
  stable "$1"
}

game_start || session_end
first_player_ann
to_screen options-locked options menu      # the note is there, for comparing
# The game runs in a window from now on: an alert box over the full-screen
# game is another matter.
click 127 282                                      # Full screen
changed options-windowed options-locked
click 300 507                                      # Accept
in_menu changed menu-1 options-windowed
quit_by_esc 1

write_top_ten Ann 1520
earn_screensaver
restart_to_menu menu-2
to_screen options-earned options menu-2
[ "$(differ "$WORK/step-options-locked.rgb" "$WORK/step-options-earned.rgb" "$note")" -gt 300 ] ||
  fail "the screensaver note did not go once the saver was earned"
key Escape
in_menu changed menu-3 options-earned
to_screen top-ten top10 menu-3
click 400 155                                      # All players
changed top-all top-ten
click 300 503                                      # Clear
changed clear-question top-all
key Escape                                         # keeps the table
changed top-kept clear-question
[ "$(differ "$WORK/step-top-all.rgb" "$WORK/step-top-kept.rgb" "$list")" = 0 ] || fail "Esc on the question cleared"
click 300 503                                      # Clear
changed clear-question-2 top-kept
click 490 359                                      # No
changed top-kept-2 clear-question-2
[ "$(differ "$WORK/step-top-all.rgb" "$WORK/step-top-kept-2.rgb" "$list")" = 0 ] || fail "No cleared the table"
click 300 503                                      # Clear
changed clear-question-3 top-kept-2
click 310 359                                      # Yes
changed top-cleared clear-question-3
[ "$(differ "$WORK/step-top-all.rgb" "$WORK/step-top-cleared.rgb" "$list")" != 0 ] || fail "Yes did not clear the table"
key Escape
in_menu changed menu-4 top-cleared
quit_by_esc 2
[ ! -s "$QUORVEL_MSGBOX_LOG" ] || fail "boxes before the folder was read-only: $(cut -f3- "$QUORVEL_MSGBOX_LOG")"

# The profile folder cannot be written; root, which writes anywhere, runs
# the game without that power. A desktop's window manager gives the game
# the focus back when the box closes, as it does for any dialog.
start_window_manager
read_only "$profiles"
before=$(cd "$profiles" && md5sum ./* | sort)
[ "$(id -u)" = 0 ] && GAME_WRAP="$(command -v setpriv) --bounding-set -dac_override,-dac_read_search --"
restart_to_menu menu-5
click $(menu_button options)
# While the box is up the game's window takes no input: a click where the
# options show the skin "Meadow", and Esc and Enter, given to it meanwhile,
# are dropped rather than acted on once the box has closed.
for i in $(seq 1 600); do [ -n "$(alert_window)" ] && break; sleep 0.1; done
click 565 453
xdotool windowfocus "$wid" 2>/dev/null
xdotool key Escape Return a
alert_box not-saved
case $ALERT_TEXT in
  *"could not be saved in"*"$profiles"*) ;;
  *) fail "the alert says: $ALERT_TEXT" ;;
esac
# Where the box stood, the window shows the box's picture until the game
# draws again, which a loaded machine does late: the options are awaited
# as they were shown before, which input acted on would have changed.
region_returns options-earned 600x330+100+140 3000 || fail "the options did not come back as they were after the alert"
stable options-read-only
apart=$(differ "$WORK/step-options-earned.rgb" "$WORK/step-options-read-only.rgb" 600x330+100+140)
[ "$apart" -lt 3000 ] || fail "input given behind the Alert box changed the options by $apart bytes"
click 300 507                                      # Accept: saves again
in_menu changed menu-6 options-read-only
quit_by_esc 3
writable "$profiles"
[ "$(wc -l < "$QUORVEL_MSGBOX_LOG")" = 1 ] || fail "boxes: $(cut -f3- "$QUORVEL_MSGBOX_LOG")"
[ "$(cd "$profiles" && md5sum ./* | sort)" = "$before" ] || fail "the files changed"
session_end
