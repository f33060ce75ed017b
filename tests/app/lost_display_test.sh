#!/usr/bin/env bash
# The X server ends under the game: on the main menu, and in a solo game
# just begun. The game ends with exit code 1 and one line on stderr that
# names the display, leaves no process behind, and the profiles are whole:
# what its end saved (nothing had changed) is the same bytes, read back by
# the next start, which greets Ann.
# Usage: lost_display_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
profiles=$WORK/appdata/Tervanik/Quorvel/PROFILES

start_game() {
  (cd "$PLAY_DIR" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./quorvel \
    2>"$WORK/stderr-$1") &
  pid=$!
  find_window || { fail "$1: no game window"; session_end; }
}

# Ends the X server under the game and checks how the game ended.
lose_display() {
  local tag=$1 display=$DISPLAY members i
  members=$(pgrep -P "$pid")
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then fail "$tag: the game outlived its display"; kill -KILL "$pid"; fi
  wait "$pid"
  local code=$?
  pid=
  [ "$code" = 1 ] || fail "$tag: exit code $code after the display went"
  [ "$(cat "$WORK/stderr-$tag")" = "quorvel: the X display $display is gone" ] ||
    fail "$tag: stderr says: $(head -c 600 "$WORK/stderr-$tag")"
  for i in $members; do kill -0 "$i" 2>/dev/null && fail "$tag: process $i outlived the game"; done
  [ "$(cd "$profiles" && md5sum ./* | sort)" = "$saved" ] || fail "$tag: the saved files changed"
  ls "$profiles" | grep -v '^[0-9]*\.bin$\|^profiles\.xml$' | grep . && fail "$tag: files left in $profiles"
  # A new server for what follows.
  session_display || { fail "no new virtual display"; session_end; }
}

start_game first
first_player_ann
quit_by_esc first
saved=$(cd "$profiles" && md5sum ./* | sort)

start_game menu
past_preloader menu-again
lose_display menu

start_game game
past_preloader menu-game
[ "$(differ "$WORK/step-menu-again.rgb" "$WORK/step-menu-game.rgb" 800x50+0+175)" = 0 ] || fail "the next start does not greet Ann"
click $(menu_button solo)
changed solo menu-game
lose_display game

start_game last
past_preloader menu-last
[ "$(differ "$WORK/step-menu-again.rgb" "$WORK/step-menu-last.rgb" 800x50+0+175)" = 0 ] || fail "the last start does not greet Ann"
quit_by_esc last
session_end
