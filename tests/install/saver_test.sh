#!/usr/bin/env bash
# Installs the build into a prefix of its own, makes the installation
# read-only and runs the installed screensaver as a desktop would, from
# another folder: the installed game starts once (a new player "Ann", the
# main menu, out), which records where its data lies; the screensaver is
# then enabled as the game enables it after a high score, and `zembra /s`
# must show its scene full screen from the installed data and end on the
# pointer's moves. Its log is in its own folder of the XDG state folder,
# the game's log beside it is as the game left it, and the installation is
# as it was.
# Usage: saver_test.sh <build folder> <work folder>
set -uo pipefail
source "$(dirname "$0")/install_session.sh"
installed_session "$1" "$2"
installed_game_to_menu
quit_by_esc game
[ -n "$(machine_value app_path)" ] || fail "the game did not record its data folder"
game_log=$XDG_STATE_HOME/quorvel/Zembra.html
grep -q 'quorvel' "$game_log" 2>/dev/null || fail "no log of the game in $game_log"
game_log_before=$(md5sum < "$game_log" 2>/dev/null)
# The value the game writes when the player takes the screensaver.
hive=$XDG_CONFIG_HOME/quorvel/HKLM.reg
sed -i "/^\"app_path\"=/a \"ScreenSaverIsAble\"=binary:$TRUE_BYTES" "$hive"
[ "$(machine_value ScreenSaverIsAble)" = "binary:$TRUE_BYTES" ] || fail "the screensaver could not be enabled"

start_window_manager
WINDOW_TITLE=Pellumar game_start "$BIN/zembra" /s || session_end
[ "$(xdotool getwindowgeometry "$wid" | grep -o '[0-9]*x[0-9]*$')" = 1024x768 ] ||
  fail "the saver does not cover the screen"
saver_scene_drawn
# Six distinct pointer positions end it.
for x in 200 300 400 500 600 700; do xdotool mousemove "$x" 300; done
wait_end saver

log=$XDG_STATE_HOME/quorvel/zembra/Zembra.html
[ -s "$log" ] || fail "no log in the state folder"
[ -z "$(log_errors "$log")" ] || fail "the log has errors: $(log_errors "$log")"
[ "$(md5sum < "$game_log" 2>/dev/null)" = "$game_log_before" ] || fail "the saver's run changed the game's log $game_log"
installation_unchanged
session_end
