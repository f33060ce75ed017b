#!/usr/bin/env bash
# Minimise and restore in full screen under a large desktop's window
# manager, with the pointer resting on a main-menu button: the game comes
# back full screen and covering (the manager states _NET_WM_STATE_FULLSCREEN),
# the button under the pointer is lit, and a click without moving opens it.
#   xfwm4: its minimise key (Alt+F9), then the task list's request
#          (_NET_ACTIVE_WINDOW), under its top panel.
#   kwin:  a minimise request (WM_CHANGE_STATE), then _NET_ACTIVE_WINDOW.
# Usage: desktop_restore_test.sh <game folder> <work folder> xfwm4|kwin
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
manager=$3
export SCREEN_SIZE=${SCREEN_SIZE:-1920x1080}
session_begin "$1" "$2"
source "$(dirname "$0")/screen_fill.sh"
rm -f "$WORK/states"
source "$(dirname "$0")/desktop_managers.sh"
start_desktop_manager "$manager"

# The manager's state of the window comes to hold PATTERN.
await_state() { within 30 states_hold "$1"; }

game_start || session_end
first_player_ann
fills_screen menu
read -r opt_x opt_y <<< "$(menu_button options)"
hover "$opt_x" "$opt_y"
in_menu stable lit
echo "before: $(window_states_now)" >> "$WORK/states"

case $manager in
  xfwm4) key alt+F9 ;;
  kwin) xdotool windowminimize "$wid" ;;
esac
await_state "window state: Iconic" || fail "the game was never minimised: $(window_states_now)"
echo "minimised: $(window_states_now)" >> "$WORK/states"
screen_shot minimised >/dev/null

xdotool windowactivate "$wid" 2>/dev/null
await_state "window state: Normal" || fail "the game never came back: $(window_states_now)"
await_state "_NET_WM_STATE_FULLSCREEN" || fail "the game came back out of full screen: $(window_states_now)"
fills_screen restored
echo "restored: $(window_states_now)" >> "$WORK/states"

# The button under the resting pointer is lit as it was before, and a
# click there opens the options.
in_menu stable restored
button="150x40+$((opt_x - 75))+$((opt_y - 20))"
[ "$(differ "$WORK/step-lit.rgb" "$WORK/step-restored.rgb" "$button")" -lt 3000 ] ||
  fail "the button under the pointer is not lit as before the minimise"
xdotool click 1
changed options restored
[ "$(differ "$WORK/step-restored.rgb" "$WORK/step-options.rgb" 400x300+200+150)" -gt 100000 ] ||
  fail "a click without moving the pointer did not open the options"
session_end
