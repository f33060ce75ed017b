# Sourced by game_session.sh when SESSION_MONITORS names monitors: an X
# server of the test's own with several monitors side by side, which SDL
# counts as that many displays, as on a machine with several screens. Xvfb
# cannot give that (its +xinerama and xrandr --setmonitor make SDL see one
# display): this is Xorg with the dummy video driver, whose outputs xrandr
# switches on, one a monitor.
#
#   SESSION_MONITORS="1366x768 2560x1440"   # the primary first, at the left,
#                                           # each further one at the right
#
# monitors_tools says what is missing (exit 77 in session_begin);
# monitors_display starts the server (DISPLAY, xvfb_pid as Xvfb's) and lays
# the monitors out. The layout goes to `monitors` ("WxH+X+Y" each, the
# primary first) and SCREEN_SIZE (the whole screen). Its configuration,
# log and everything else it writes stay in <work>/xorg/.

# What a session on monitors needs besides the shared tools: the server,
# its dummy driver (xserver-xorg-video-dummy) and xrandr.
dummy_driver=/usr/lib/xorg/modules/drivers/dummy_drv.so
monitors_tools() {
  local tool
  for tool in Xorg xrandr; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup --tests installs it)"; return 1; }
  done
  [ -e "$dummy_driver" ] ||
    { echo "SKIP: Xorg's dummy video driver is not installed (scripts/setup --tests installs xserver-xorg-video-dummy)"; return 1; }
  [ -x "$GAME/../tools/qdisplays" ] || { echo "FAIL: no qdisplays beside qgrab (it is built with the tools)"; exit 1; }
}

# The layout of SESSION_MONITORS: `monitors` and SCREEN_SIZE.
monitors_layout() {
  local size x=0 height=0
  monitors=()
  for size in $SESSION_MONITORS; do
    monitors+=("$size+$x+0")
    x=$((x + ${size%x*}))
    [ "${size#*x}" -gt "$height" ] && height=${size#*x}
  done
  export SCREEN_SIZE="${x}x$height"
}

# The server's configuration: the dummy card with room for the whole
# screen, no input devices (xdotool's XTEST devices are the server's own)
# and none of the machine's configuration snippets. The dummy driver's
# first output takes the screen's virtual size as its first mode;
# monitors_display sets every output's mode afterwards.
monitors_config() {
  local dir=$1 w=${SCREEN_SIZE%x*} h=${SCREEN_SIZE#*x}
  # The card's memory: the whole screen at 4 bytes a pixel, in kB, and some.
  local kb=$(( w * h * 4 / 1024 + 16384 ))
  mkdir -p "$dir/conf.d"
  cat >"$dir/xorg.conf" <<EOF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "AutoBindGPU" "false"
  Option "DontVTSwitch" "true"
  Option "DontZap" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam $kb
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual $w $h
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "layout"
  Screen "screen"
EndSection
EOF
}

# Starts the server on a free display number (-displayfd, as Xvfb), with a
# black root (-br) so that what the programs leave uncovered is black.
# -sharevts -novtswitch: it opens no console of the machine for its own
# and switches none (run as root it would take one over). Then lays the
# monitors out and checks what SDL sees.
monitors_display() {
  local dir="$WORK/xorg" numberfile="$WORK/display"
  monitors_layout
  rm -rf "$dir" "$numberfile"
  monitors_config "$dir"
  Xorg -displayfd 3 -config "$dir/xorg.conf" -configdir "$dir/conf.d" -logfile "$dir/Xorg.log" \
    -noreset -nolisten tcp -br -sharevts -novtswitch 3>"$numberfile" >"$dir/stderr" 2>&1 &
  xvfb_pid=$!
  if ! await_display "$xvfb_pid" "$numberfile"; then
    kill -0 "$xvfb_pid" 2>/dev/null || echo "Xorg ended at its start (log: $dir/Xorg.log)"
    return 1
  fi
  monitors_set "$dir" || return 1
  monitors_seen_by_sdl
}

# Gives each dummy output a mode of its monitor's size (a mode of the
# driver's list where one fits: a made-up one with made-up timings
# otherwise, which the dummy driver takes as well) and places it, the
# first output the primary.
monitors_set() {
  local dir=$1 i=0 rect size x args=() output
  for rect in "${monitors[@]}"; do
    size=${rect%%+*} x=${rect#*+} x=${x%+*}
    output=DUMMY$i
    if ! xrandr 2>/dev/null | awk -v o="$output" -v m="$size" '$1 == o { on = 1; next } /^[^ ]/ { on = 0 } on && $1 == m { found = 1 } END { exit !found }'; then
      xrandr --newmode "$size-dummy" $(mode_line "$size") 2>>"$dir/xrandr.log"
      xrandr --addmode "$output" "$size-dummy" 2>>"$dir/xrandr.log"
      size=$size-dummy
    fi
    args+=(--output "$output" --mode "$size" --pos "${x}x0")
    [ "$i" = 0 ] && args+=(--primary)
    i=$((i + 1))
  done
  xrandr --fb "$SCREEN_SIZE" "${args[@]}" 2>>"$dir/xrandr.log" ||
    { echo "xrandr could not lay out $SESSION_MONITORS ($dir/xrandr.log)"; return 1; }
  xrandr --listmonitors >"$dir/monitors.txt" 2>&1
}
# A mode line for WxH at 60 Hz (the clock in MHz, then the horizontal and
# vertical timings): the dummy driver shows any mode it is given.
mode_line() {
  local w=${1%x*} h=${1#*x}
  local ht=$((w + 160)) vt=$((h + 30))
  echo "$(( ht * vt * 60 / 1000000 )).$(( ht * vt * 60 / 10000 % 100 ))" \
    "$w" $((w + 48)) $((w + 80)) "$ht" "$h" $((h + 3)) $((h + 8)) "$vt" +hsync -vsync
}

# Whether SDL counts the monitors as laid out, the primary first, and
# RandR's list of monitors (which managers read) agrees.
monitors_seen_by_sdl() {
  local seen want="" rect w h x y
  for rect in "${monitors[@]}"; do
    read -r w h x y <<< "${rect//[x+]/ }"
    want+="$x $y $w $h"$'\n'
  done
  seen=$(SDL_VIDEODRIVER=x11 "$GAME/../tools/qdisplays" 2>&1)
  [ "$seen"$'\n' = "$want" ] ||
    { echo "SDL sees the displays \"$(tr '\n' ';' <<< "$seen")\", not \"$(tr '\n' ';' <<< "$want")\""; return 1; }
  monitors_as_laid
}

# Whether RandR's monitors are still those laid out, the first the
# primary (a window manager may lay them out anew when it starts).
monitors_as_laid() {
  local listed want="" rect i=0 w h x y
  for rect in "${monitors[@]}"; do
    read -r w h x y <<< "${rect//[x+]/ }"
    want+="$i $([ "$i" = 0 ] && echo '*')${w}x$h+$x+$y"$'\n'
    i=$((i + 1))
  done
  # " 0: +*DUMMY0 1366/361x768/203+0+0  DUMMY0" -> "0 *1366x768+0+0"
  listed=$(xrandr --listmonitors 2>/dev/null | awk -F'[ :]+' 'NR > 1 {
    p = ($3 ~ /\*/) ? "*" : ""; g = $4; gsub(/\/[0-9]+/, "", g); print $2, p g }')
  [ "$listed"$'\n' = "$want" ] ||
    { echo "RandR lists the monitors \"$(tr '\n' ';' <<< "$listed")\", not \"$(tr '\n' ';' <<< "$want")\""; return 1; }
}
