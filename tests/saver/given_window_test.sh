#!/usr/bin/env bash
# The screensaver in windows other programs give it, where it can neither
# ask nor be asked anything (xlogo's windows stand in for them):
# - its owner sizes the window, narrower and then larger: within a few
#   frames the scene fills the new size (scaled, aspect kept, black bands),
#   in the daemon's mode (--root with XSCREENSAVER_WINDOW) and in "/p";
# - "/p" with a window that has children (the id `xdotool search` finds for
#   a program's window): the picture fills it, over the children;
# - app_path names a folder that is gone: the saver beside the game's data
#   draws its scene from there and ends in time after SIGTERM; a copy
#   of the saver with no data anywhere shows no box, says why on stderr
#   (naming the folders it looked in) and in its log, and ends at once with
#   a code other than 0.
# Usage: given_window_test.sh <game folder with zembra> <work folder>
set -uo pipefail
source "$(dirname "$0")/../app/game_session.sh"
source "$(dirname "$0")/saver_session.sh"
SCREEN_SIZE=${SCREEN_SIZE:-1280x1024}
session_begin "$1" "$2"
[ -x "$GAME/zembra" ] || { echo "SKIP: no zembra in $GAME"; exit 77; }
for tool in xlogo xwininfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
rm -rf "$WORK"/boxes* "$WORK/lone" "$WORK/stderr"
log=$XDG_STATE_HOME/quorvel/zembra/Zembra.html

# A game folder that has gone since the game recorded it.
write_key "$WORK/gone/" "$TRUE_BYTES"

# --- The daemon's window, sized by its owner; app_path gone ----------------
other_window daemon 640x400+0+0 || { fail "no window for the daemon's mode"; session_end; }
start_saver "$WORK" XSCREENSAVER_WINDOW="$other" -- --root
if sees_scene stale-app-path "$other" 640x400+0+0; then
  fills_window stale-app-path "$other"
  for size in "300 400" "800 600" "1000 500"; do
    read -r w h <<< "$size"
    xdotool windowsize --sync "$other_shell" "$w" "$h"
    comes_to_fill "resized-${w}x$h" "$other"
  done
  ends_on_sigterm stale-app-path
  window_kept "$other" stale-app-path
fi
end_other
no_boxes stale-app-path

# --- "/p" with a program's window, which has children ----------------------
other_window preview 300x200+0+0 || { fail "no window for the preview"; session_end; }
children=$(xwininfo -children -id "$other_shell" | awk '/child(ren)?:/ { print $1 }')
[ "${children:-0}" -gt 0 ] || fail "the preview's window has no children: $(xwininfo -children -id "$other_shell")"
start_saver "$WORK" -- /p "$((other_shell))"
PICTURE_SIZE=152x112 comes_to_fill preview-with-children "$other_shell"
xdotool windowsize --sync "$other_shell" 500 180
PICTURE_SIZE=152x112 comes_to_fill preview-resized "$other_shell"
# It ends with the window.
xdotool windowclose "$other_shell"
wait_end preview-with-children
end_other
no_boxes preview-with-children

# --- No game data anywhere --------------------------------------------------
mkdir -p "$WORK/lone"
cp "$GAME/zembra" "$WORK/lone/"
other_window lone 400x300+0+0 || { fail "no window for the lone copy"; session_end; }
rm -f "$log"
SAVER=$WORK/lone/zembra start_saver "$WORK" XSCREENSAVER_WINDOW="$other" -- --root
started=$(date +%s%N)
for i in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
waited=$(( ($(date +%s%N) - started) / 1000000 ))
if kill -0 "$pid" 2>/dev/null; then
  fail "the saver without data is still there after $waited ms"
  kill -KILL "$pid"
fi
wait "$pid"
code=$?
pid=
echo "no-data: ended with code $code after $waited ms; stderr: $(cat "$WORK/stderr")"
[ "$code" != 0 ] || fail "the saver without data ended with code 0"
no_boxes no-data
grep -qF "Cannot initialize the screen saver! Please reinstall. The game's data is in neither $WORK/gone/ (app_path) nor $WORK/lone/ (beside the program)." "$WORK/stderr" ||
  fail "stderr does not say why, naming the folders looked in: $(cat "$WORK/stderr")"
grep -q "Cannot initialize the screen saver" "$log" 2>/dev/null || fail "the log $log does not say why"
window_kept "$other" no-data
end_other
session_end
