# Sourced by the screensaver's whole-program tests, after game_session.sh.

# The registry key as the game leaves it: app_path is the game's folder in
# the game's own spelling (backslashes, closing separator); ScreenSaverIsAble
# the bytes given (TRUE_BYTES enables the saver). An empty argument leaves
# its value out.
write_key() {
  local app_path=$1 enabled=$2
  mkdir -p "$QUORVEL_REGISTRY_DIR"
  {
    echo "QUORVEL-REGISTRY 1"
    echo "[SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver]"
    [ -n "$app_path" ] && echo "\"app_path\"=sz:\"$(printf '%s' "$app_path" | sed 's|/|\\\\|g')\""
    [ -n "$enabled" ] && echo "\"ScreenSaverIsAble\"=binary:$enabled"
  } > "$QUORVEL_REGISTRY_DIR/HKLM.reg"
}
TRUE_BYTES="54 72 75 65 00"
LOWER_TRUE_BYTES="74 72 75 65 00"

# The error lines of a log, or nothing.
log_errors() { grep -o 'Error:</FONT></B> [^<]*' "$1" 2>/dev/null | head -3; }

# --- Other programs' windows that the saver is given to draw in -----------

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

# A capture of an X window as PNG (to a file, or - for the standard output),
# without its border.
capture() { xwd -id "$1" -nobdrs -silent 2>/dev/null | convert xwd:- "png:$2" 2>/dev/null; }

# Starts zembra (SAVER, by default the game folder's) with the arguments
# in FOLDER, with changes of its environment first (env's -u NAME and
# NAME=VALUE, then --); message boxes are recorded, stderr goes to
# WORK/stderr.
start_saver() {
  local folder=$1 settings=()
  shift
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  (cd "$folder" && exec env "${settings[@]}" QUORVEL_HEADLESS=1 QUORVEL_MSGBOX_LOG="$WORK/boxes" \
     SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "${SAVER:-$GAME/zembra}" "$@" 2>"$WORK/stderr") &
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
# edge of its place (not the 800x600 picture alone in the middle). The
# picture is PICTURE_SIZE (default 800x600). With FILL_QUIET set, a miss
# only makes the function false (for waiting until it holds).
fills_window() {
  local name=$1 shot="$WORK/step-$1.png" width height w h x y part pw ph missed=0
  IFS=x read -r pw ph <<< "${PICTURE_SIZE:-800x600}"
  miss() { missed=1; [ -n "${FILL_QUIET:-}" ] || fail "$@"; }
  read -r width height < <(xwininfo -id "$2" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
  [ -n "$width" ] && [ -n "$height" ] || { miss "$name: the window $2 has gone"; return 1; }
  if (( width * ph <= height * pw )); then
    w=$width h=$(( (width * ph * 2 + pw) / (2 * pw) ))
  else
    h=$height w=$(( (height * pw * 2 + ph) / (2 * ph) ))
  fi
  x=$(( (width - w) / 2 )) y=$(( (height - h) / 2 ))
  [ -n "${FILL_QUIET:-}" ] || echo "$name: the scene's place in the ${width}x$height window is ${w}x$h+$x+$y"
  for part in "${w}x8+$x+$y" "${w}x8+$x+$(( y + h - 8 ))" "8x$h+$x+$y" "8x$h+$(( x + w - 8 ))+$y"; do
    [ "$(convert "$shot" -crop "$part" +repage -format '%k' info:)" -gt 50 ] ||
      miss "$name: the scene does not reach the edge $part of its place"
  done
  for part in "${x}x$height+0+0" "$(( width - x - w ))x$height+$(( x + w ))+0" \
              "${width}x$y+0+0" "${width}x$(( height - y - h ))+0+$(( y + h ))"; do
    case $part in 0x*|*x0+*) continue ;; esac
    [ "$(convert "$shot" -crop "$part" +repage -format '%[fx:maxima]' info:)" = 0 ] ||
      miss "$name: the bar $part beside the scene is not black"
  done
  [ $missed = 0 ]
}

# Waits (up to 30 seconds) until the capture step-NAME.png of WINDOW shows
# the scene filling it (fills_window), then checks it once more aloud.
comes_to_fill() {
  local name=$1 window=$2 until=$((SECONDS + 30))
  while [ $SECONDS -lt $until ]; do
    capture "$window" "$WORK/step-$name.png" && FILL_QUIET=1 fills_window "$name" "$window" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fills_window "$name" "$window"
}

# Sends SIGTERM and sees the saver end in time (end_in_time) with exit
# code 0.
ends_on_sigterm() {
  local name=$1
  end_clock_start "$pid"
  kill -TERM "$pid"
  end_clock_wait
  echo "$name: ended $(end_took) after SIGTERM"
  end_in_time || fail "$name: SIGTERM ended the saver after $(end_took)"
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
