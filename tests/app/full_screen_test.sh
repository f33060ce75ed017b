#!/usr/bin/env bash
# Full screen fills the screen, whatever its size (SCREEN_SIZE, default
# 1024x768), on a desktop with a window manager. The game's new player
# (full screen from the start) sees the picture cover the screen's full
# height or width, centred on black, and a click at the screen position of
# a main-menu button presses that button. The game's own dialogs (the file
# dialog of "own picture", and the alert box that refuses a damaged
# picture) stand above the full-screen picture as its dialogs, and after
# them the picture fills the screen again; so it does after another program
# had the focus and the player brought the game back. Last, the
# screensaver's scene ("zembra /s") fills the screen the same way.
# Usage: full_screen_test.sh <game folder with quorvel and zembra> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
for tool in xprop xmessage zenity; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
source "$(dirname "$0")/screen_fill.sh"
start_window_manager

# The window that holds a title (xdotool does not find every client's).
titled() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | head -1 | awk '{print $1}'; }
await_titled() {
  local i id
  for i in $(seq 1 300); do
    id=$(titled "$1")
    [ -n "$id" ] && xdotool getwindowgeometry "$id" >/dev/null 2>&1 && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
await_gone() {
  local i
  for i in $(seq 1 300); do [ -z "$(titled "$1")" ] && return 0; sleep 0.1; done
  return 1
}
# Whether window $2 stands above the game's window, and with "dialog" as
# $3 whether it is marked as the game window's dialog (zenity's file dialog
# is not, whatever it is asked).
above_game() {
  local what=$1 id=$2 stacking i
  [ "${3:-}" != dialog ] || xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -i "$(printf '0x%x' "$wid")" >/dev/null ||
    fail "$what is not a dialog of the game's window"
  # The window manager raises a new window a moment after it is mapped.
  for i in $(seq 1 50); do
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o "0x[0-9a-f]*" | tr '\n' ' ')
    case " $stacking" in
      *" $(printf '0x%x' "$wid") "*"$(printf '0x%x' "$id") "*) return 0 ;;
    esac
    sleep 0.1
  done
  fail "$what does not stand above the full-screen game ($stacking)"
}

# The new player starts in full screen: the first-player screen and the
# menu fill the screen.
game_start || session_end
first_player_ann
fills_screen menu

# The Options button's caption, at its place on this screen, opens the
# options window; Esc leaves it.
read -r sx sy <<< "$(on_window $(menu_button options))"
xdotool mousemove --window "$wid" "$sx" "$sy" click 1
changed options menu
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-options.rgb" 400x300+200+150)" -gt 100000 ] ||
  fail "a click at $sx,$sy did not open the options window"
key Escape
in_menu changed menu-again options

# The file dialog of "own picture" and the alert that refuses the damaged
# picture chosen in it.
printf 'not a picture' > "$WORK/broken.bmp"
click $(menu_button players)
in_menu changed players menu-again
click 622 319                     # New
changed new-player players
click 582 312                     # own picture
dialog=$(await_titled "Find your files") || { fail "no file dialog"; session_end; }
above_game "the file dialog" "$dialog"
screen_shot file-dialog >/dev/null
# The file's path in the location field (ctrl+L), typed again while the
# dialog, still coming up, let keys pass.
alert=
for attempt in 1 2 3 4 5; do
  xdotool windowactivate --sync "$dialog" 2>/dev/null
  xdotool key ctrl+l ctrl+a
  xdotool type --delay 20 "$WORK/broken.bmp"
  xdotool key Return
  for i in $(seq 1 100); do
    alert=$(titled Alert)
    [ -n "$alert" ] && break 2
    sleep 0.1
  done
done
[ -n "$alert" ] || { fail "no alert box refused the damaged picture"; session_end; }
await_gone "Find your files" || fail "the file dialog stayed"
above_game "the alert box" "$alert" dialog
screen_shot alert >/dev/null
xdotool key --window "$alert" Return
await_gone Alert || fail "the alert box stayed"
# The box's pixels stay on the screen until the game, maybe starved for a
# moment, draws there again; a still screen looks settled meanwhile.
region_returns new-player 400x100+200+150 3000 || fail "after the dialogs the new-player screen is not shown"
stable after-dialogs
fills_screen after-dialogs
[ "$(differ "$WORK/step-new-player.rgb" "$WORK/step-after-dialogs.rgb" 400x100+200+150)" -lt 3000 ] ||
  fail "after the dialogs the new-player screen is not shown"

# Another program takes the focus (the game gives the screen back), then
# the player brings the game back.
xmessage -title Other "another program" &
other=$!
other_id=$(await_titled Other) || fail "the other program has no window"
xdotool windowactivate --sync "$other_id" 2>/dev/null
for i in $(seq 1 300); do
  xprop -id "$wid" WM_STATE 2>/dev/null | grep Iconic >/dev/null && break
  sleep 0.1
done
xprop -id "$wid" WM_STATE | grep Iconic >/dev/null || fail "the game stayed over the other program"
xdotool windowactivate --sync "$wid" 2>/dev/null
stable back
fills_screen back
kill "$other" 2>/dev/null

kill -TERM "$pid"
wait_end game

# The screensaver, enabled by the game's key, started from another folder.
mkdir -p "$WORK/elsewhere"
{
  echo "QUORVEL-REGISTRY 1"
  echo "[SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver]"
  echo "\"app_path\"=sz:\"$(printf '%s/' "$GAME" | sed 's|/|\\\\|g')\""
  echo "\"ScreenSaverIsAble\"=binary:54 72 75 65 00"
} > "$QUORVEL_REGISTRY_DIR/HKLM.reg"
saver_start "$WORK/elsewhere"
saver_scene_drawn
fills_screen saver
# Pointer positions over the picture (on a wide screen the black beside it
# is one edge pixel of the picture, wherever the pointer stands there).
for x in 100 200 300 400 500 600 700; do move_pointer "$x" 300; done
wait_end saver
session_end
