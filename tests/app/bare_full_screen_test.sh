#!/usr/bin/env bash
# Full screen on an X server that no window manager looks after (a kiosk, a
# startx session), whatever the screen's size (SCREEN_SIZE): the programs
# place their window over the whole screen themselves. The game's new
# player starts in full screen; the options' full-screen box leaves it (the
# 800x600 picture shown 1:1 in a window of its size) and, ticked again,
# takes it again, and so it does after another program had the keyboard;
# out of full screen the game's pointer is where the real one is;
# then "zembra /s" and "zembra /t". Each time the window
# covers the screen and the picture is scaled to fill its height or width,
# centred, black beside it; a click at the screen position of the Options
# button still presses it.
# Usage: bare_full_screen_test.sh <game folder with quorvel and zembra> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/../saver/saver_session.sh"
session_begin "$1" "$2"
command -v xmessage >/dev/null || { echo "SKIP: xmessage is not installed (scripts/setup installs it)"; exit 77; }
source "$(dirname "$0")/screen_fill.sh"
[ -z "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*')" ] ||
  { fail "a window manager looks after the test's screen"; session_end; }
# The installation's consent to offer the screensaver.
write_key "" "$TRUE_BYTES"

# Where the options controls stand (see data/interface/dialogs/options.xml).
fullscreen_box="127 283" fullscreen_row=40x40+107+263

game_start || session_end
first_player_ann
fills_screen first-start
click $(menu_button options)
changed options menu
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-options.rgb" 400x300+200+150)" -gt 100000 ] ||
  fail "a click on the full-screen Options button did not open the options window"

# The box leaves full screen: a window of the picture's size, the picture
# in it 1:1.
click $fullscreen_box
for i in $(seq 1 300); do
  place=$(window_place)
  case $place in 800x600+*) break ;; esac
  sleep 0.1
done
case $place in
  800x600+*) lit_as_placed windowed follow ;;
  *) fail "leaving full screen, the window stands at $place" ;;
esac
find_window
# The game draws its pointer where the real one, which stayed where it
# clicked, stands now: outside the window, so nowhere.
pointer_as_real windowed 760 40
[ "$(differ "$WORK/step-options.rgb" "$WORK/step-windowed.rgb" $fullscreen_row)" != 0 ] ||
  fail "the full-screen box did not change"

# Ticked again, it takes the screen again.
click $fullscreen_box
fills_screen options-full-screen
find_window
stable full-screen-again
[ "$(differ "$WORK/step-options.rgb" "$WORK/step-full-screen-again.rgb" 600x140+100+110)" = 0 ] ||
  fail "back in full screen the options look different"
# Another program takes the keyboard (the game gives the screen back), then
# the player gives it back to the game, which takes the screen again.
xmessage -title Other "another program" &
other=$!
for i in $(seq 1 300); do
  other_id=$(xdotool search --onlyvisible --name "^Other\$" 2>/dev/null | head -1)
  [ -n "$other_id" ] && break
  sleep 0.1
done
[ -n "$other_id" ] || fail "the other program's window never showed"
xdotool windowfocus --sync "$other_id" 2>/dev/null
for i in $(seq 1 300); do
  [ "$(window_place)" != "$screen+0+0" ] && break
  sleep 0.1
done
[ "$(window_place)" != "$screen+0+0" ] || fail "the game kept the screen while another program had the keyboard"
xdotool windowfocus --sync "$wid" 2>/dev/null
fills_screen focus-back
find_window
stable focus-back
kill "$other" 2>/dev/null
kill -TERM "$pid"
wait_end game

# The screensaver, shown now and tested: the scene covers the screen.
write_key "$GAME/" "$TRUE_BYTES"
mkdir -p "$WORK/elsewhere"
saver_start "$WORK/elsewhere" /s
saver_scene_drawn
fills_screen saver-s
for x in 100 200 300 400 500 600 700; do move_pointer "$x" 300; done
wait_end saver-s

saver_start "$WORK/elsewhere" /t
saver_scene_drawn
fills_screen saver-t
kill -TERM "$pid"
wait_end saver-t
session_end
