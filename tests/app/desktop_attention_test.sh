#!/usr/bin/env bash
# A switch to another program while the game is full screen, under a large
# desktop's window manager (desktop_managers.sh). kwin_x11 and icewm guard
# the focus: they mark a window that asks to be raised or activated from
# the background as demanding attention (its task button blinks while the
# player works elsewhere), and a game that gave the screen back must not
# ask. The new player's first start goes full screen; another program
# (xcalc) is activated as a task list does it, three times over: each time
# the game minimises and the other program holds the focus, and once the
# manager has surely taken in all the game sent (the game answers
# _NET_WM_PING, the manager then carries out a request of the test's own,
# and the game's state stays the same over two such rounds) the game has
# not been marked demanding attention. Brought back, it is full screen
# again, covering the screen, and the return has not marked it either.
# Every change of the game window's _NET_WM_STATE and WM_STATE over the
# whole run is in <work>/states.txt, the screen of each step in
# screen-STEP.png.
# Usage: desktop_attention_test.sh <game folder> <work folder> kwin|icewm|mutter|xfwm4
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/desktop_managers.sh"
session_begin "$1" "$2"
manager=$3
desktop_tools xcalc wmctrl
source "$(dirname "$0")/screen_fill.sh"
qping="$GAME/../tools/qping"
[ -x "$qping" ] || { fail "no $qping (it is built with the tools)"; session_end; }
start_desktop_manager "$manager"

# The window the manager names active (xfwm4 names a second one, 0x0).
active_window() { xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | grep -o '0x[0-9a-f]*' | head -1; }
same_window() { [ -n "$1" ] && [ -n "$2" ] && [ $(($1)) = $(($2)) ]; }
game_state() {
  window_states_now
  echo "(the active window $(active_window), the game $(printf 0x%x "$wid"), the other $(printf 0x%x "$other"))"
}
# Waits until the window named ACTIVE (a window id) holds the focus and the
# game's state matches every pattern given: await ACTIVE PATTERN...
await() { within 60 active_and_holding "$@"; }
active_and_holding() { same_window "$(active_window)" "$1" && shift && states_hold "$@"; }
# Every change of the game window's state, from now on, as xprop sees it.
spy_states() {
  setsid xprop -spy -id "$wid" _NET_WM_STATE WM_STATE >"$WORK/states.txt" 2>&1 &
  desktop_groups+=($!)
  local i
  for i in $(seq 1 300); do
    [ -s "$WORK/states.txt" ] && return 0
    sleep 0.05
  done
  fail "xprop never reported the game window's state"
  session_end
}
# One round trip through the game, then one through the manager: the
# game's answer to a ping follows everything it sent before, and the
# manager carries out the test's request (the other program kept out of
# pagers, or no longer) only after what came before it.
skipped=0
round_trip() {
  "$qping" "$wid" 60 || { fail "$1: the game did not answer a ping"; return 1; }
  skipped=$((1 - skipped))
  local change=remove i
  [ "$skipped" = 1 ] && change=add
  wmctrl -i -r "$other" -b "$change,skip_pager"
  for i in $(seq 1 600); do
    if xprop -id "$other" -notype _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_PAGER; then
      [ "$skipped" = 1 ] && return 0
    else
      [ "$skipped" = 0 ] && return 0
    fi
    sleep 0.05
  done
  fail "$1: the manager never carried out the request to $change skip_pager on the other program"
  return 1
}
# Round trips until the game's state stood still over two of them.
settle() {
  local was="" now round
  for round in $(seq 1 20); do
    round_trip "$1" || return 1
    now=$(wc -l < "$WORK/states.txt")
    [ "$now" = "$was" ] && return 0
    was=$now
  done
  fail "$1: the game's state never stood still"
}
# Whether the game's _NET_WM_STATE came to hold demands-attention from
# line FROM of the record on (a state that held it before does not count).
attention_set() {
  awk -v from="$1" '/^_NET_WM_STATE/ {
      now = /_NET_WM_STATE_DEMANDS_ATTENTION/
      if (NR >= from && now && !was) { print NR ": " $0; found = 1 }
      was = now
    } END { exit !found }' "$WORK/states.txt"
}
attention_check() {
  local set
  set=$(attention_set "$2") || return 0
  fail "$1: the game was marked demanding attention (states.txt line $set)"
}
lines() { wc -l < "$WORK/states.txt"; }

# The other program, started before the game: a program the player has
# open beside it.
setsid xcalc -geometry +100+100 >"$WORK/xcalc.log" 2>&1 &
desktop_groups+=($!)
other=""
for i in $(seq 1 300); do
  other=$(xdotool search --onlyvisible --classname '^xcalc$' 2>/dev/null | head -1)
  [ -n "$other" ] && break
  sleep 0.1
done
[ -n "$other" ] || { fail "xcalc never showed a window"; session_end; }

game_start || session_end
spy_states
first_player_ann
await "$wid" "window state: Normal" _NET_WM_STATE_FULLSCREEN || fail "the game did not start full screen: $(game_state)"
fills_screen start

for round in 1 2 3; do
  # A task list's activation (_NET_ACTIVE_WINDOW from a pager).
  from=$(($(lines) + 1))
  xdotool windowactivate "$other" 2>/dev/null
  if ! await "$other" "window state: Iconic"; then
    fail "switch $round: the game was not minimised with the other program active: $(game_state)"
    break
  fi
  screen_shot "away-$round" >/dev/null
  settle "switch $round" || break
  attention_check "switch $round" "$from"
  # Brought back as the task list brings it.
  from=$(($(lines) + 1))
  xdotool windowactivate "$wid" 2>/dev/null
  if ! await "$wid" "window state: Normal" _NET_WM_STATE_FULLSCREEN; then
    fail "switch $round: the game did not come back full screen: $(game_state)"
    break
  fi
  fills_screen "back-$round" || break
  settle "back $round" || break
  attention_check "back $round" "$from"
done

# The manager's close ends the game, as its Quit does.
wmctrl -i -c "$wid"
wait_end close
session_end
