#!/usr/bin/env bash
# Runs the screensaver as the desktop would: started from a folder that is
# not the game's, finding the game's data through the registry value
# "app_path". It must show its scene full screen, stay while the pointer has
# moved a little, end after the sixth distinct pointer position with exit
# code 0, end as well at the first press of a key that has no letter, and
# leave the player's files alone. Before that, the runs that end
# at once: the options request, a saver the game has not enabled (each of
# the system's switches), and a copy of the program with no game data
# anywhere (neither through app_path nor beside it), whose box names the
# folders it looked in.
# Usage: zembra_test.sh <game folder with zembra> <work folder>
set -uo pipefail
source "$(dirname "$0")/../app/game_session.sh"
source "$(dirname "$0")/saver_session.sh"
session_begin "$1" "$2"
[ -x "$GAME/zembra" ] || { echo "SKIP: no zembra in $GAME"; exit 77; }

elsewhere=$WORK/elsewhere
rm -rf "$elsewhere" "$WORK"/boxes-*
mkdir -p "$elsewhere" "$QUORVEL_REGISTRY_DIR"

# A run that must end by itself without a window; its message boxes are
# recorded instead of shown.
quick_run() {
  local tag=$1 expected_boxes=$2
  shift 2
  (cd "$elsewhere" && exec env QUORVEL_HEADLESS=1 QUORVEL_MSGBOX_LOG="$WORK/boxes-$tag" \
     SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "${program:-$GAME/zembra}" "$@") &
  pid=$!
  wait_end "$tag"
  local boxes
  boxes=$(cat "$WORK/boxes-$tag" 2>/dev/null)
  case "$boxes" in
    *"$expected_boxes"*) ;;
    *) fail "$tag: expected a box saying \"$expected_boxes\", got \"$boxes\"" ;;
  esac
  [ -n "$expected_boxes" ] || [ -z "$boxes" ] || fail "$tag: no box expected, got \"$boxes\""
}

rm -f "$QUORVEL_REGISTRY_DIR/HKLM.reg"
quick_run options "This screen saver has no options that you can set."
quick_run options-with-handle "This screen saver has no options that you can set." -C:123
write_key "$GAME/" "$LOWER_TRUE_BYTES"
quick_run not-enabled "" /s
quick_run not-enabled-test "" /t
quick_run not-enabled-preview "" /p 12345
quick_run not-enabled-password "" /a
quick_run not-enabled-options "This screen saver has no options that you can set." /c
lone=$WORK/lone
rm -rf "$lone"
mkdir -p "$lone"
cp "$GAME/zembra" "$lone/"
write_key "" "$TRUE_BYTES"
program=$lone/zembra quick_run no-game-folder \
  "Cannot initialize the screen saver! Please reinstall. The game's data is not in $lone/ (beside the program)." /s
write_key "$WORK/gone/" "$TRUE_BYTES"
program=$lone/zembra quick_run stale-game-folder "Cannot initialize the screen saver! Please reinstall. \
The game's data is in neither $WORK/gone/ (app_path) nor $lone/ (beside the program)." /s

# The player's files, which the saver must not touch.
profiles=$QUORVEL_DATA_DIR/Tervanik/Quorvel/PROFILES
mkdir -p "$profiles"
printf 'kept' > "$profiles/profiles.xml"
printf 'record' > "$profiles/00000000.bin"
touch -d '2020-01-02 03:04:05' "$profiles/profiles.xml" "$profiles/00000000.bin"
before=$(stat -c '%n %s %Y' "$profiles"/*)

# A desktop has a window manager, which is what puts a window full screen.
start_window_manager

write_key "$GAME/" "$TRUE_BYTES"
saver_start "$elsewhere"
[ "$(xdotool getwindowgeometry "$wid" | grep -o '[0-9]*x[0-9]*$')" = 1024x768 ] ||
  fail "the saver does not cover the screen"
saver_scene_drawn
# The scene shows its pictures: the background's blues, the title, no black
# picture and no single colour.
colours=$(convert "$WORK/step-scene.png" -format '%k' info:)
[ "$colours" -gt 1000 ] || fail "the scene has only $colours colours"
black=$(convert "$WORK/step-scene.png" -fill white +opaque black -format '%[fx:1-mean]' info:)
awk -v b="$black" 'BEGIN { exit !(b < 0.05) }' || fail "the scene is mostly black ($black)"
# The picture is scaled to fill the screen (on a screen of another aspect
# than 4:3, beside black: see full_screen_test.sh); its own corner is drawn.
picture_offset 1024x768
[ "$pw" = 1024 ] && [ "$ph" = 768 ] || fail "the picture is ${pw}x$ph on a 1024x768 screen"
corner=$(xwd -id "$wid" -silent | convert xwd:- -crop 100x100+0+0 +repage -format '%[fx:maxima]' info:)
[ "$corner" != 0 ] || fail "the corner of the screen is black: the picture does not reach it"

# The bubbles move: the picture changes by itself.
moved=0
for i in $(seq 1 600); do
  shot "$WORK/now.rgb" && [ "$(bytes_apart "$WORK/step-scene.rgb" "$WORK/now.rgb")" -gt 3000 ] && { moved=1; break; }
  sleep 0.1
done
[ $moved = 1 ] || fail "nothing moves in the scene"
keep later

# Three distinct pointer positions do not end it: the scene goes on.
for x in 200 300 400; do xdotool mousemove "$x" 300; done
for i in $(seq 1 600); do
  shot "$WORK/now.rgb" && [ "$(bytes_apart "$WORK/step-later.rgb" "$WORK/now.rgb")" -gt 3000 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
keep after-three-moves
kill -0 "$pid" 2>/dev/null || fail "the saver ended before the sixth pointer position"
# The same position again does not count; three more distinct ones do.
xdotool mousemove 400 300
for x in 500 600 700; do xdotool mousemove "$x" 300; done
wait_end run

# The first key ends it, whichever key: here the Windows (Super) key, then
# the menu key, pressed once each the scene is drawn.
for k in Super_L Menu; do
  (cd "$elsewhere" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GAME/zembra" /s) &
  pid=$!
  WINDOW_TITLE=Pellumar find_window || { fail "no saver window for the $k key"; continue; }
  for i in $(seq 1 600); do
    shot "$WORK/now.rgb" && [ "$(convert -size 800x600 -depth 8 "rgb:$WORK/now.rgb" -format '%k' info:)" -gt 1000 ] && break
    sleep 0.1
  done
  xdotool key "$k"
  wait_end "key-$k"
done

after=$(stat -c '%n %s %Y' "$profiles"/*)
[ "$before" = "$after" ] || fail "the player's files changed: $after"
# Started from another folder, the saver keeps its log in the state folder
# and leaves nothing behind.
log=$XDG_STATE_HOME/quorvel/zembra/Zembra.html
[ -f "$log" ] || fail "no log in the state folder"
[ -z "$(ls -A "$elsewhere")" ] || fail "the saver left files in the working folder: $(ls -A "$elsewhere")"
[ -z "$(log_errors "$log")" ] || fail "the log has errors: $(log_errors "$log")"
session_end
