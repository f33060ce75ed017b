#!/usr/bin/env bash
# Plays the game on a virtual X display the way a new player would: the
# preloader, the first player "Ann", the main menu, a solo game with a few
# shots, back to the menu and out; then a second start, which must greet Ann
# with the same main menu. Every step waits until two screenshots in a row
# agree (never a fixed sleep) and checks what changed on the screen.
# Screenshots stay in the work folder (step-*.png) for a person to look at.
# Usage: play_test.sh <game folder with quorvel> <work folder> <LSan suppressions>
set -uo pipefail
game=$(cd "$1" && pwd) work=$2 supp=$3
for tool in xvfb-run xdotool xwd convert cmp; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
[ -s "$game/800x600/Interface/common_skin/bmst.bin" ] || { echo "SKIP: no data set in $game"; exit 77; }
mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -rf "$work"/*.png "$work"/*.xwd "$work/appdata" "$work/registry" "$work/result"
# Leaks are checked by the unit tests; here the X libraries that SDL loads
# leave blocks behind at exit that no suppression can name.
export LSAN_OPTIONS="suppressions=$supp" ASAN_OPTIONS=detect_leaks=0 GAME="$game" WORK="$work"
export QUORVEL_DATA_DIR="$work/appdata" QUORVEL_REGISTRY_DIR="$work/registry"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  fail() { echo "FAIL: $*" >> "$WORK/result"; }
  "$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

  start() {
    (cd "$GAME" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./quorvel) &
    pid=$!
    find_window || { fail "no window titled Quorvel"; return 1; }
  }
  # The visible window and where the 800x600 picture stands in it (centred
  # when the game runs full screen).
  find_window() {
    local last="" geometry
    for i in $(seq 1 600); do
      wid=$(xdotool search --onlyvisible --name "^Quorvel$" 2>/dev/null | head -1)
      if [ -n "$wid" ]; then
        geometry=$(xdotool getwindowgeometry "$wid" 2>/dev/null | grep -o "[0-9]*x[0-9]*$")
        if [ -n "$geometry" ] && [ "$geometry" = "$last" ]; then
          # A window has a 3-pixel frame and a 22-pixel caption; full
          # screen centres the picture.
          if [ "$geometry" = 806x628 ]; then
            ox=3 oy=25
          else
            ox=$(( (${geometry%x*} - 800) / 2 )) oy=$(( (${geometry#*x} - 600) / 2 ))
          fi
          return 0
        fi
        last=$geometry
      fi
      kill -0 "$pid" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  shot() {
    xwd -id "$wid" -silent > "$WORK/s.xwd" 2>/dev/null || { find_window; return 1; }
    convert "$WORK/s.xwd" -crop "800x600+$ox+$oy" +repage "$1" 2>/dev/null
  }
  # Waits until two captures in a row agree, then keeps it as step-<name>.png.
  # The bubbles of a game glint now and then, so captures that differ in
  # fewer than 1500 pixels (a glint or two, never a shot or a screen) agree.
  stable() {
    local name=$1
    rm -f "$WORK/previous.png"
    for i in $(seq 1 600); do
      if shot "$WORK/now.png"; then
        if [ -f "$WORK/previous.png" ] && [ "$(bytes_apart "$WORK/now.png" "$WORK/previous.png")" -lt 1500 ]; then
          cp "$WORK/now.png" "$WORK/step-$name.png"
          return 0
        fi
        cp "$WORK/now.png" "$WORK/previous.png"
      fi
      sleep 0.05
    done
    fail "the picture never settled at $name"
    cp "$WORK/now.png" "$WORK/step-$name.png" 2>/dev/null
  }
  # Waits until the picture differs from step-<since>.png, then settles.
  changed() {
    local name=$1 since=$2
    for i in $(seq 1 600); do
      shot "$WORK/now.png" && [ "$(bytes_apart "$WORK/now.png" "$WORK/step-$since.png")" -ge 1500 ] && break
      sleep 0.1
    done
    stable "$name"
  }
  # Colour bytes that differ between two pictures (optionally inside a
  # rectangle WxH+X+Y of both).
  bytes_apart() {
    local crop=${3:+-crop $3 +repage}
    cmp -l <(convert "$1" $crop rgb:- 2>/dev/null) <(convert "$2" $crop rgb:- 2>/dev/null) 2>/dev/null | wc -l
  }
  same() { [ "$(bytes_apart "$1" "$2")" = 0 ]; }
  differ() { bytes_apart "$1" "$2" "$3"; }
  click() { xdotool mousemove --window "$wid" $(($1 + ox)) $(($2 + oy)) click 1; }
  wait_end() {
    for i in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail "the game did not end"; kill -KILL "$pid"; fi
    wait "$pid"; echo $? > "$WORK/exit-$1"
  }

  start || exit 0
  stable preloader
  changed first-player preloader
  xdotool windowfocus "$wid" 2>/dev/null; xdotool type --delay 80 "Ann"
  changed typed first-player
  click 300 438                    # OK
  changed menu typed
  click 400 278                    # Solo game
  changed solo menu
  for x in 250 330 400 470 550 300 420 520; do
    click "$x" 200
    changed "shot-$x" "$( ls -t "$WORK"/step-*.png | head -1 | sed "s/.*step-//; s/\.png$//")"
  done
  last=$(ls -t "$WORK"/step-*.png | head -1)
  [ "$(differ "$WORK/step-solo.png" "$last" 180x300+0+300)" != 0 ] || fail "the score did not change"
  [ "$(differ "$WORK/step-solo.png" "$last" 420x300+190+40)" != 0 ] || fail "the field did not change"
  xdotool windowfocus "$wid" 2>/dev/null; xdotool key Escape
  changed back-in-menu "$(basename "$last" .png | sed "s/step-//")"
  xdotool windowfocus "$wid" 2>/dev/null; xdotool key Escape
  wait_end 1

  start || exit 0
  stable preloader-again
  click 700 560                    # away from the menu buttons that follow
  # The menu greets Ann with the very line of the first start (the pointer
  # stands elsewhere in both pictures); the preloader may end by itself.
  greeted=0
  for i in $(seq 1 600); do
    if shot "$WORK/now.png" && [ "$(differ "$WORK/step-menu.png" "$WORK/now.png" 800x50+0+175)" = 0 ]; then
      greeted=1
      break
    fi
    sleep 0.1
  done
  stable menu-again
  [ $greeted = 1 ] || fail "the second start does not greet Ann as the first did"
  xdotool windowfocus "$wid" 2>/dev/null; xdotool key Escape
  wait_end 2
'
failures=0
[ -f "$work/result" ] && { cat "$work/result"; failures=1; }
for run in 1 2; do
  code=$(cat "$work/exit-$run" 2>/dev/null || echo none)
  [ "$code" = 0 ] || { echo "FAIL: run $run ended with $code"; failures=1; }
done
[ -f "$work/appdata/Tervanik/Quorvel/PROFILES/profiles.xml" ] || { echo "FAIL: no profiles file"; failures=1; }
[ $failures -eq 0 ] && echo "played: preloader, first player, menu, solo game, restart" || exit 1
