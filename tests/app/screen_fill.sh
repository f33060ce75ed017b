# Sourced by the full-screen tests, after game_session.sh and session_begin:
# whether a window covers the screen (SCREEN_SIZE, default 1024x768) and the
# 800x600 picture fills it as fitted, judged from the whole screen's pixels.

screen=${SCREEN_SIZE:-1024x768}
grab="$GAME/../tools/qgrab"
[ -x "$grab" ] || { fail "no $grab"; session_end; }

# Keeps the whole screen as screen-NAME.png and prints the box of it that
# is not black, "W H X Y" (qgrab reads a 4K screen in a fraction of the time
# xwd and convert take).
screen_shot() {
  local out
  out=$("$grab" screen "$WORK/screen.rgb") || return 1
  read -r sw sh bw bh bx by <<< "$out"
  convert -size "${sw}x$sh" -depth 8 "rgb:$WORK/screen.rgb" "$WORK/screen-$1.png" 2>/dev/null
  echo "$bw $bh $bx $by"
}
# Whether the lit box "W H X Y" is the picture's, as picture_offset placed
# it. Its outermost pixels may be nearly black: two pixels of play.
box_fits() {
  local bw bh bx by
  read -r bw bh bx by <<< "$1"
  [ -n "$1" ] && [ "$bw" != 0 ] && [ $((pw - bw)) -le 4 ] && [ $((ph - bh)) -le 4 ] && [ $((bx - ox)) -le 2 ] &&
    [ $((by - oy)) -le 2 ] && [ "$bx" -ge "$ox" ] && [ "$by" -ge "$oy" ]
}
# Where the window stands on the screen, as the X server has it: "WxH+X+Y",
# empty while it is not shown.
window_place() {
  xwininfo -id "$wid" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } /Map State: IsViewable/ { shown = 1 }
    END { if (shown) printf "%sx%s+%s+%s\n", w, h, x, y }'
}
# Waits until the window stands at PLACE ("WxH+X+Y"); the last place seen
# goes to `place`.
await_place() {
  local i
  for i in $(seq 1 300); do
    place=$(window_place)
    [ "$place" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Whether the lit part of the screen comes to be the picture where pw, ph,
# ox and oy place it (a loaded machine may still be drawing the scaled
# picture into the new size). NAME keeps the screen. With a second word,
# `follow`, the picture is the window's own, 1:1, wherever the window
# stands at each look: the game places a window that leaves full screen
# twice (centred without its caption, then with it), and a loaded machine
# shows the first place for a while.
lit_as_placed() {
  local name=$1 follow=${2:-} box i
  for i in $(seq 1 50); do
    if [ -n "$follow" ]; then
      place=$(window_place)
      read -r pw ph ox oy <<< "${place//[x+]/ }"
    fi
    box=$(screen_shot "$name")
    box_fits "$box" && return 0
    sleep 0.2
  done
  fail "$name: the lit part of the screen is \"$box\", not the picture's ${pw}x$ph+$ox+$oy"
  return 1
}
# Whether the window covers the screen and the picture fills it as fitted:
# its full height or width, centred, black beside it. NAME keeps the screen.
fills_screen() {
  local name=$1
  await_place "$screen+0+0" || { fail "$name: the window stands at $place on a $screen screen"; return 1; }
  picture_offset "$screen"
  lit_as_placed "$name" || return 1
  [ "$ph" = "${screen#*x}" ] || [ "$pw" = "${screen%x*}" ] || fail "$name: the picture ${pw}x$ph fills neither side"
}
# Whether the game draws its own pointer where the real one stands, or
# nowhere when that is outside the window: the picture, kept as step-NAME,
# is the one shown once the pointer has gone to the blank place BLANK_X
# BLANK_Y of the picture and come back (a window placed anew under a
# pointer that stayed hears of no move).
pointer_as_real() {
  local name=$1 X= Y=
  stable "$name"
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  [ -n "$X" ] || { fail "$name: no pointer position"; return 1; }
  hover "$2" "$3"
  stable "$name-away"
  xdotool mousemove "$X" "$Y"
  changed "$name-back" "$name-away"
  [ "$(bytes_apart "$WORK/step-$name.rgb" "$WORK/step-$name-back.rgb")" -lt "${STABLE_TOLERANCE:-1500}" ] ||
    fail "$name: the game's pointer is not where the real one is, at $X,$Y of the screen (step-$name-back.png)"
}
