#!/usr/bin/env bash
# The screensaver as Linux desktops run it, inside windows of other programs
# (xlogo's stand in for them):
# - "/p <id>", a settings panel's preview: the small picture in the window,
#   and the end when that window goes;
# - "-window-id <id>" (an X screensaver's settings preview) and "-root" with
#   XSCREENSAVER_WINDOW (the X screensaver itself), and "-root" alone on the
#   root window: the scene drawn there, filling the window as a full screen
#   does (scaled, its aspect kept, black bars), and the end on SIGTERM within
#   a second, leaving the window to its owner;
# - started from a read-only folder and from the home folder, as the desktops
#   start it, the saver leaves no file there: its log goes to the state
#   folder.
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

# Another program's window: an xlogo titled TITLE with the X geometry given.
# Sets other (the id of its drawing area, a window without children as the
# screensaver programs give) and other_shell, other_pid.
other_window() {
  local title=$1 geometry=$2 i
  xlogo -title "$title" -geometry "$geometry" 2>/dev/null &
  other_pid=$! other_shell="" other=""
  for i in $(seq 1 300); do
    other_shell=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
    [ -n "$other_shell" ] && break
    sleep 0.05
  done
  [ -n "$other_shell" ] || return 1
  other=$(xwininfo -children -id "$other_shell" | awk '/child/ { getline; print $1 }')
  # Until it has drawn its logo, it would paint over whatever came first.
  for i in $(seq 1 300); do
    [ "$(capture "$other" - | convert - -format '%k' info: 2>/dev/null)" = 2 ] && return 0
    sleep 0.05
  done
  return 1
}

# A capture of an X window as PNG (to a file, or - for the standard output).
capture() { xwd -id "$1" -silent 2>/dev/null | convert xwd:- "png:$2" 2>/dev/null; }

# Starts zembra with the arguments in FOLDER, with changes of its
# environment first (env's -u NAME and NAME=VALUE, then --); message boxes
# are recorded.
start_saver() {
  local folder=$1 settings=()
  shift
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  (cd "$folder" && exec env "${settings[@]}" QUORVEL_HEADLESS=1 QUORVEL_MSGBOX_LOG="$WORK/boxes" \
     SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GAME/zembra" "$@") &
  pid=$!
}

# Ends the other program and waits until its window has gone.
end_other() { kill "$other_pid" 2>/dev/null; wait "$other_pid" 2>/dev/null; }

# Waits until the window WINDOW shows the scene in the rectangle CROP of it
# (its floating bubbles over its background: many colours), keeping the
# capture as step-NAME.png.
sees_scene() {
  local name=$1 window=$2 crop=$3 i
  for i in $(seq 1 600); do
    if capture "$window" "$WORK/step-$name.png" &&
       [ "$(convert "$WORK/step-$name.png" -crop "$crop" +repage -format '%k' info:)" -gt 1000 ]; then
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$name: the scene was never drawn"
  return 1
}

# The scene in the capture step-NAME.png of the window WINDOW fills it as a
# full screen does: scaled to the largest size that fits with its aspect
# kept, centred, black bars on the other two sides. The scene reaches each
# edge of its place (not the 800x600 picture alone in the middle).
fills_window() {
  local name=$1 shot="$WORK/step-$1.png" width height w h x y part
  read -r width height < <(xwininfo -id "$2" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  if (( width * 600 <= height * 800 )); then
    w=$width h=$(( (width * 600 * 2 + 800) / 1600 ))
  else
    h=$height w=$(( (height * 800 * 2 + 600) / 1200 ))
  fi
  x=$(( (width - w) / 2 )) y=$(( (height - h) / 2 ))
  echo "$name: the scene's place in the ${width}x$height window is ${w}x$h+$x+$y"
  for part in "${w}x8+$x+$y" "${w}x8+$x+$(( y + h - 8 ))" "8x$h+$x+$y" "8x$h+$(( x + w - 8 ))+$y"; do
    [ "$(convert "$shot" -crop "$part" +repage -format '%k' info:)" -gt 50 ] ||
      fail "$name: the scene does not reach the edge $part of its place"
  done
  for part in "${x}x$height+0+0" "$(( width - x - w ))x$height+$(( x + w ))+0" \
              "${width}x$y+0+0" "${width}x$(( height - y - h ))+0+$(( y + h ))"; do
    case $part in 0x*|*x0+*) continue ;; esac
    [ "$(convert "$shot" -crop "$part" +repage -format '%[fx:maxima]' info:)" = 0 ] ||
      fail "$name: the bar $part beside the scene is not black"
  done
}

# Sends SIGTERM and sees the saver end within a second with exit code 0.
ends_on_sigterm() {
  local name=$1 sent waited
  sent=$(date +%s%N)
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null && [ $(( ($(date +%s%N) - sent) / 1000000 )) -lt 3000 ]; do sleep 0.01; done
  waited=$(( ($(date +%s%N) - sent) / 1000000 ))
  echo "$name: ended $waited ms after SIGTERM"
  [ "$waited" -le 1000 ] || fail "$name: SIGTERM ended the saver after $waited ms"
  wait_end "$name"
}

# The window the saver was given is still its owner's, shown and unharmed.
window_kept() {
  xwininfo -id "$1" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null || fail "$2: the given window is gone"
}

no_boxes() {
  [ ! -s "$WORK/boxes" ] || fail "$1: message boxes: $(cat "$WORK/boxes")"
  rm -f "$WORK/boxes"
}

# --- The preview in a settings panel's window ------------------------------
other_window preview 300x200+20+20 || { fail "no window for the preview"; session_end; }
start_saver "$WORK" -- /p "$((other))"
# The picture is the scene's background made small, 152x112 of it in the
# window's top-left corner; the rest of the window is black.
convert "$background" -filter box -resize '155x116!' -crop 152x112+0+0 +repage "$WORK/preview-expected.png"
shown=0
for i in $(seq 1 600); do
  if capture "$other" "$WORK/step-preview.png" &&
     convert "$WORK/step-preview.png" -crop 152x112+0+0 +repage "$WORK/preview-shown.png"; then
    apart=$(compare -metric RMSE "$WORK/preview-expected.png" "$WORK/preview-shown.png" null: 2>&1 |
            sed 's/.*(\(.*\))/\1/')
    awk -v a="$apart" 'BEGIN { exit !(a < 0.02) }' && { shown=1; break; }
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ $shown = 1 ] || fail "the preview picture never appeared in the window (RMSE $apart)"
for rest in 148x200+152+0 152x88+0+112; do
  [ "$(convert "$WORK/step-preview.png" -crop "$rest" +repage -format '%[fx:maxima]' info:)" = 0 ] ||
    fail "the window outside the preview picture ($rest) is not black"
done
# Closing the window ends the preview.
xdotool windowclose "$other_shell"
wait_end preview
end_other
no_boxes preview

# --- An X screensaver's settings preview, started from a read-only folder --
readonly_folder=$WORK/readonly
mkdir -p "$readonly_folder"
chmod 555 "$readonly_folder"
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
chattr -i "$readonly_folder" 2>/dev/null
[ -z "$(ls -A "$readonly_folder")" ] || fail "the saver left files in the read-only folder: $(ls -A "$readonly_folder")"
log=$XDG_STATE_HOME/quorvel/Zembra.html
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
[ "$files" = "./.local/state/quorvel/Zembra.html" ] || fail "the saver left in the home folder: $files"
[ -z "$(log_errors "$home/.local/state/quorvel/Zembra.html")" ] ||
  fail "the log has errors: $(log_errors "$home/.local/state/quorvel/Zembra.html")"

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
