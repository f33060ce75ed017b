#!/usr/bin/env bash
# A player's terminal stays quiet: three starts of the real game, each
# ended from the main menu, print nothing on the standard output or the
# standard error. The first makes Ann and quits with Esc and the question,
# the second quits with the menu's Quit button; their traces (the button
# looks count themselves out at the exit) are lines of the log instead. The
# third runs with QUORVEL_DEBUG=1, which sends the same traces to the
# standard error as well, and to the standard error alone.
# Usage: quiet_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
unset QUORVEL_DEBUG
trace="G_PRT_ButtonAnimator::~G_PRT_ButtonAnimator() - iInstanceList.Size() == "
log=$GAME_LOG

# Starts the game with its standard output and error in <work>/out-TAG and
# <work>/err-TAG.
start_captured() {
  game_start >"$WORK/out-$1" 2>"$WORK/err-$1" || session_end
}
# Nothing printed by run TAG.
quiet() {
  local stream
  for stream in output error; do
    [ -s "$WORK/${stream:0:3}-$1" ] &&
      fail "run $1 printed on the standard $stream: $(head -c 300 "$WORK/${stream:0:3}-$1" | tr '\n' '|')"
  done
}

start_captured 1
first_player_ann
quit_by_esc 1
quiet 1
grep -q "> $trace" "$log" || fail "the log of run 1 holds no trace of the button looks"

start_captured 2
past_preloader menu-2
click $(menu_button quit)
wait_end 2
quiet 2

export QUORVEL_DEBUG=1
start_captured 3
past_preloader menu-3
quit_by_esc 3
unset QUORVEL_DEBUG
[ -s "$WORK/out-3" ] && fail "with QUORVEL_DEBUG the standard output got: $(head -c 300 "$WORK/out-3")"
grep -q "^$trace" "$WORK/err-3" || fail "with QUORVEL_DEBUG the standard error got no trace"
session_end
