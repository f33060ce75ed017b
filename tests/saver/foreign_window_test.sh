#!/usr/bin/env bash
# The screensaver as Linux desktops run it, inside windows of other programs
# (xlogo's stand in for them):
# - "/p <id>", a settings panel's preview: the small picture scaled to fill
#   the window, centred, black bands beside it, and the end when that window
#   goes;
# - "-window-id <id>" (an X screensaver's settings preview) and "-root" with
#   XSCREENSAVER_WINDOW (the X screensaver itself), and "-root" alone on the
#   root window: the scene drawn there, filling the window as a full screen
#   does (scaled, its aspect kept, black bars), and the end on SIGTERM within
#   a second, leaving the window to its owner;
# - started from a read-only folder and from the home folder, as the desktops
#   start it, the saver leaves no file there: its log goes to its folder in
#   the state folder.
# Usage: foreign_window_test.sh <game folder with zembra> <work folder> <the scene's background picture>
set -uo pipefail
source "$(dirname "$0")/../app/game_session.sh"
source "$(dirname "$0")/saver_session.sh"
# A wide screen, of another shape than the scene.
SCREEN_SIZE=${SCREEN_SIZE:-1920x1080}
session_begin "$1" "$2"
[ -x "$GAME/zembra" ] || { echo "SKIP: no zembra in $GAME"; exit 77; }
for tool in xlogo xwininfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
background=$3
[ -s "$background" ] || { echo "SKIP: no scene background $background"; exit 77; }
write_key "$GAME/" "$TRUE_BYTES"
rm -rf "$WORK"/boxes-* "$WORK/home" "$WORK/readonly"

# --- The preview in a settings panel's window ------------------------------
other_window preview 300x200+20+20 || { fail "no window for the preview"; session_end; }
start_saver "$WORK" -- /p "$((other))"
# The picture is the scene's background made small, 152x112 of it, scaled
# to the largest size that fits the 300x200 window with its aspect kept and
# centred; the bands beside it are black.
read -r pw ph < <(awk 'BEGIN { w = 300; h = 200
  if (w * 112 <= h * 152) print w, int(w * 112 / 152 + 0.5); else print int(h * 152 / 112 + 0.5), h }')
px=$(( (300 - pw) / 2 )) py=$(( (200 - ph) / 2 ))
convert "$background" -filter box -resize '155x116!' -crop 152x112+0+0 +repage -filter box -resize "${pw}x${ph}!" \
  "$WORK/preview-expected.png"
shown=0
for i in $(seq 1 600); do
  if capture "$other" "$WORK/step-preview.png" &&
     convert "$WORK/step-preview.png" -crop "${pw}x$ph+$px+$py" +repage "$WORK/preview-shown.png"; then
    apart=$(compare -metric RMSE "$WORK/preview-expected.png" "$WORK/preview-shown.png" null: 2>&1 |
            sed 's/.*(\(.*\))/\1/')
    awk -v a="$apart" 'BEGIN { exit !(a < 0.04) }' && { shown=1; break; }
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
echo "preview: ${pw}x$ph+$px+$py in the window, RMSE $apart"
[ $shown = 1 ] || fail "the preview picture never filled the window (RMSE $apart)"
for rest in "${px}x200+0+0" "$(( 300 - px - pw ))x200+$(( px + pw ))+0" "300x${py}+0+0" \
            "300x$(( 200 - py - ph ))+0+$(( py + ph ))"; do
  case $rest in 0x*|*x0+*) continue ;; esac
  [ "$(convert "$WORK/step-preview.png" -crop "$rest" +repage -format '%[fx:maxima]' info:)" = 0 ] ||
    fail "the band $rest beside the preview picture is not black"
done
# Closing the window ends the preview, cleanly (code 0) even when the
# window was resized just before: the saver then hears of the new size only
# once the window has gone, and what it asks the X server about it fails.
xdotool windowsize "$other" 280 180 windowclose "$other_shell"
wait_end preview
grep -q "X Error of failed request" "$WORK/stderr" &&
  fail "the preview ended on an X error: $(grep -A2 "X Error of failed request" "$WORK/stderr" | tr '\n' ' ')"
end_other
no_boxes preview

# --- An X screensaver's settings preview, started from a read-only folder --
readonly_folder=$WORK/readonly
mkdir -p "$readonly_folder"
read_only "$readonly_folder"
# Root writes into any folder whatever its permissions; not into an
# immutable one.
[ -w "$readonly_folder" ] && chattr +i "$readonly_folder" 2>/dev/null
other_window settings 400x300+20+20 || { fail "no window for the settings preview"; session_end; }
start_saver "$readonly_folder" -- -window-id "$other"
# The whole scene, made small to the window.
if sees_scene window-id "$other" 400x300+0+0; then
  fills_window window-id "$other"
  ends_on_sigterm window-id
  window_kept "$other" window-id
fi
end_other
no_boxes window-id
writable "$readonly_folder"
[ -z "$(ls -A "$readonly_folder")" ] || fail "the saver left files in the read-only folder: $(ls -A "$readonly_folder")"
log=$XDG_STATE_HOME/quorvel/zembra/Zembra.html
grep -q -- '-window-id' "$log" 2>/dev/null || fail "no log of the read-only folder's run in $log"
[ -z "$(log_errors "$log")" ] || fail "the log has errors: $(log_errors "$log")"

# --- The X screensaver's own window, started from the home folder ----------
home=$WORK/home
mkdir -p "$home"
other_window screensaver 1024x768+0+0 || { fail "no window for the screensaver"; session_end; }
start_saver "$home" -u XDG_STATE_HOME HOME="$home" XSCREENSAVER_WINDOW="$other" -- -root
# The scene fills the screen-sized window.
if sees_scene root-in-window "$other" 1024x768+0+0; then
  fills_window root-in-window "$other"
  ends_on_sigterm root-in-window
  window_kept "$other" root-in-window
fi
end_other
no_boxes root-in-window
# The one file the saver left in the home folder is its log in the state
# folder there.
files=$(cd "$home" && find . -type f)
[ "$files" = "./.local/state/quorvel/zembra/Zembra.html" ] || fail "the saver left in the home folder: $files"
[ -z "$(log_errors "$home/.local/state/quorvel/zembra/Zembra.html")" ] ||
  fail "the log has errors: $(log_errors "$home/.local/state/quorvel/zembra/Zembra.html")"

# --- The root window itself -----------------------------------------------
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
start_saver "$WORK" -- -root
# The wide screen: the scene its full height, black bars at the sides.
if sees_scene root "$root" 800x600+$(( (screen_w - 800) / 2 ))+$(( (screen_h - 600) / 2 )); then
  fills_window root "$root"
  ends_on_sigterm root
fi
no_boxes root
session_end
