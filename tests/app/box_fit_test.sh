#!/usr/bin/env bash
# The longest message boxes of both programs fit the screen (SCREEN_SIZE,
# down to 800x600) with their text whole: zembra's box about game data in
# neither of two folders, the one app_path names being long (in Latin and
# Chinese letters, then in 60 pictographs, which the box draws from DejaVu
# Sans), and the game's "could not be saved" Alert naming a long profile
# folder. The boxes break their lines to fit; each must lie wholly
# inside the screen. The screen with each box is kept as step-<box>.png, the
# box alone as alert-<box>.png.
#
# Usage: box_fit_test.sh <game folder with quorvel and zembra> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/../saver/saver_session.sh"
session_begin "$1" "$2"
[ -x "$GAME/zembra" ] || { echo "SKIP: no zembra in $GAME"; exit 77; }
# Boxes stand where a window manager puts them, as on a desktop.
start_window_manager
record_boxes
screen=${SCREEN_SIZE:-1024x768}
screen_w=${screen%x*} screen_h=${screen#*x}
# Folder names as long as people make them, without a space to break at, one
# of them of 60 Chinese letters, each as wide as two Latin ones.
chinese=$(printf '文件夹名字%.0s' $(seq 12))
long=$WORK/a-folder-named-at-length-by-its-owner/$chinese/nor-any-of-its-data-at-all
# A profile an earlier run left there would skip the first-player screen.
rm -rf "$WORK/a-folder-named-at-length-by-its-owner"

# Waits for the Alert box, keeps it once drawn, checks that it lies inside
# the screen and that the log has the text TEXT (as the program gave it),
# keeps the screen, and closes the box.
fits_screen() {
  local tag=$1 text=$2 box="" i x y w h
  for i in $(seq 1 600); do
    box=$(alert_window)
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$box" ] || { fail "$tag: no Alert box"; return 1; }
  alert_drawn "$box" "$tag"
  read -r x y w h <<<"$(xwininfo -id "$box" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')"
  echo "$tag: box of ${w}x${h} at $x,$y on a screen of ${screen_w}x${screen_h}"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ] ||
    fail "$tag: the box of ${w}x${h} at $x,$y is not inside the screen of ${screen_w}x${screen_h}"
  grep -qF "$text" "$QUORVEL_MSGBOX_LOG" || fail "$tag: no box said \"$text\": $(cut -f4- "$QUORVEL_MSGBOX_LOG")"
  xwd -root -silent | convert xwd:- "png:$WORK/step-$tag.png"
  xdotool windowfocus "$box" 2>/dev/null
  xdotool key Return
}

# The program ends by itself with exit code CODE.
ends_with() {
  local code=$1 i
  for i in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then fail "$2: the program did not end"; kill -KILL "$pid"; fi
  wait "$pid"
  local ended=$?
  pid=
  [ "$ended" = "$code" ] || fail "$2: exit code $ended, not $code"
}

# A copy of the saver with no game data beside it, and app_path naming a
# long folder that has gone.
mkdir -p "$WORK/lone"
cp "$GAME/zembra" "$WORK/lone/"
# The saver run with app_path naming FOLDER/: its box about the data, kept
# as TAG, and a clean end once the box is closed.
saver_without_data() {
  local tag=$1 folder=$2
  write_key "$folder/" "$TRUE_BYTES"
  (cd "$WORK" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$WORK/lone/zembra" /s \
    2>"$WORK/stderr-$tag") &
  pid=$!
  fits_screen "$tag" "The game's data is in neither $folder/ (app_path) nor $WORK/lone/ (beside the program)."
  ends_with 0 "$tag"
}
saver_without_data saver-box "$long"
saver_without_data saver-emoji "$WORK/$(printf '😀%.0s' $(seq 60))"

# The game, its profile folder long and read-only: the first player's
# profile cannot be saved. Root writes anywhere; the game runs without that
# power.
export QUORVEL_DATA_DIR=$long
profiles=$QUORVEL_DATA_DIR/Tervanik/Quorvel/PROFILES
mkdir -p "$profiles"
read_only "$profiles"
[ "$(id -u)" = 0 ] && GAME_WRAP="$(command -v setpriv) --bounding-set -dac_override,-dac_read_search --"
game_start
settled first-player 3
type_text "Ann"
changed typed first-player
click 300 438                    # OK
# The menu's options save as well, should the name not have.
for i in $(seq 1 50); do [ -n "$(alert_window)" ] && break; sleep 0.1; done
[ -n "$(alert_window)" ] || { in_menu changed menu typed; click $(menu_button options); }
fits_screen not-saved "could not be saved in\n$profiles"
writable "$profiles"
# A signal ends the game as Quit does.
kill -TERM "$pid"
ends_with 0 not-saved
session_end
