#!/usr/bin/env bash
# Settings with the registry's folder read-only, in the real game: the
# game's folder is recorded there already, so the start says nothing; made
# player "Ann" ticks the options' screensaver box, which cannot be written:
# one Alert box names the folder, the box stays ticked, clearing and ticking
# it again say no more, the game ends normally with code 0 and the
# registry's files are as they were. A click right after the Alert is
# taken, with a window manager (managed) and without one (bare).
# Usage: settings_test.sh <game folder with quorvel> <work folder> [bare|managed]
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
case ${3:-bare} in
  bare) ;;
  managed) start_window_manager ;;
  *) fail "no desktop ${3}"; session_end ;;
esac
record_boxes
registry=$QUORVEL_REGISTRY_DIR
mkdir -p "$registry"
# The installation's consent to offer the screensaver ("True" and its
# zero), and the game's folder as the game records it.
printf 'QUORVEL-REGISTRY 1\n[SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver]\n"app_path"=sz:"%s/"\n"ScreenSaverIsAble"=binary:54 72 75 65 00\n' \
  "$(cd "$GAME" && pwd -P)" > "$registry/HKLM.reg"
before=$(cd "$registry" && md5sum ./* | sort)
# Root, which writes anywhere, runs the game without that power.
read_only "$registry"
[ "$(id -u)" = 0 ] && GAME_WRAP="$(command -v setpriv) --bounding-set -dac_override,-dac_read_search --"
saver_box="435 283" saver_row=40x40+415+263

game_start || session_end
first_player_ann
[ ! -s "$QUORVEL_MSGBOX_LOG" ] || fail "boxes at the start: $(cut -f3- "$QUORVEL_MSGBOX_LOG")"
click $(menu_button options)
changed options menu
# The box as it stands before, the pointer on it as for every click below.
hover $saver_box
stable unticked
click $saver_box
alert_box settings-not-saved
case $ALERT_TEXT in
  *"Your settings could not be saved in"*"$registry"*"The game goes on."*) ;;
  *) fail "the alert says: $ALERT_TEXT" ;;
esac
# A player who closes the box and clicks at once clears the box: the click
# that follows the Alert's end is the game's.
click $saver_box
region_returns unticked $saver_row 1 || fail "the click right after the Alert did not clear the box"
stable saver-cleared
# A second press at the same place within half a second of the game reading
# the first is a double click, which a check box does not take (a player
# clicks again). The clear was read before its picture came: once that long
# has passed since, the re-tick is a click of its own, and must be taken.
sleep 0.6
click $saver_box
region_changes unticked $saver_row 1 || fail "the box is not ticked again"
stable saver-again
click 300 507                                      # Accept
in_menu changed menu-accepted saver-again
quit_by_esc 1
writable "$registry"
[ "$(wc -l < "$QUORVEL_MSGBOX_LOG")" = 1 ] || fail "boxes: $(cut -f3- "$QUORVEL_MSGBOX_LOG")"
[ "$(cd "$registry" && md5sum ./* | sort)" = "$before" ] || fail "the registry's files changed"
session_end
