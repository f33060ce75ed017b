#!/usr/bin/env bash
# The game and the screensaver on two monitors side by side
# (SESSION_MONITORS, default "1366x768 2560x1440": the primary at the left),
# which SDL counts as two displays (dummy_monitors.sh), with no window
# manager or under one (openbox; xfwm4 with xfce4-panel along the top of the
# primary; mutter), as a player meets them:
# - the new player's first start is full screen on the primary: the window
#   covers exactly that monitor, the picture scaled and centred in it;
# - Options, windowed: the window, with its frame, stands wholly on that
#   monitor, centred in the work area the panels leave there; ticked again,
#   full screen on it once more; minimised and restored (under a manager),
#   full screen on it again;
# - a windowed second start stands centred on the primary's work area;
#   moved to the other monitor and taken full screen there, it covers that
#   monitor, and windowed again it is centred in that monitor's work area;
# - the screensaver (once earned) shows its scene full screen on the
#   primary and keeps the other monitor black, though a window of another
#   program stands there; the pointer moving over the other monitor ends it
#   with code 0.
# Each step's place of the window (and its frame, _NET_FRAME_EXTENTS, and
# states) goes to <work>/places.txt, the whole screen to screen-STEP.png.
# Usage: monitors_test.sh <game folder with quorvel> <work folder> none|openbox|xfwm4|mutter
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/desktop_managers.sh"
source "$(dirname "$0")/../saver/saver_session.sh"
export SESSION_MONITORS=${SESSION_MONITORS:-1366x768 2560x1440}
manager=$3
session_begin "$1" "$2"
source "$(dirname "$0")/screen_fill.sh"
rm -f "$WORK/places.txt"
if [ "$manager" != none ]; then
  # The panel stands on the primary monitor alone.
  DESKTOP_PANEL_OUTPUT=DUMMY0
  start_desktop_manager "$manager"
fi
layout=$(monitors_as_laid) || { fail "${manager}: $layout"; session_end; }

# Where the options controls stand (see data/interface/dialogs/options.xml).
fullscreen_box="127 283"
primary=0 other=1

# The fields of a rectangle "WxH+X+Y": rw rh rx ry.
rect_fields() { read -r rw rh rx ry <<< "${1//[x+]/ }"; }

# Records the window's place, frame and states as step STEP in places.txt.
record() {
  {
    echo "== $1"
    echo "place: $(window_place)"
    xprop -id "$wid" _NET_FRAME_EXTENTS _NET_WM_STATE WM_STATE 2>&1
    echo
  } >> "$WORK/places.txt"
}

# Captures the whole screen: lit[0] is "W H w h x y" of the whole screen,
# lit[1 + N] the lit box "w h x y" inside monitor N.
monitor_shot() {
  local out
  out=$("$QGRAB" screen "$WORK/screen.rgb" "${monitors[@]}") || return 1
  mapfile -t lit <<< "$out"
}
# Keeps the last capture as screen-NAME.png.
keep_screen() { convert -size "$SCREEN_SIZE" -depth 8 "rgb:$WORK/screen.rgb" "$WORK/screen-$1.png" 2>/dev/null; }

# Whether the window comes to cover monitor N exactly, and the picture to
# fill it as fitted (the largest size of its aspect, centred, black beside
# it): full_on STEP N. Where the picture stands in the window (for clicks)
# is measured again afterwards.
full_on() {
  local size
  full_on_monitor "$@"
  size=$(xdotool getwindowgeometry "$wid" 2>/dev/null | grep -o "[0-9]*x[0-9]*$")
  [ -z "$size" ] || picture_offset "$size"
}
full_on_monitor() {
  local step=$1 index=$2 rect=${monitors[$2]}
  rect_fields "$rect"
  if ! within 20 placed_at "$rect"; then
    record "$step"
    monitor_shot && keep_screen "$step"
    fail "$step: the full-screen window stands at ${place:-nowhere}, not over monitor $index ($rect) (screen-$step.png)"
    return 1
  fi
  picture_offset "${rw}x$rh"
  ox=$((ox + rx)) oy=$((oy + ry))
  within 15 lit_as_fitted "$index"
  record "$step"
  keep_screen "$step"
  box_fits "${lit[$((index + 1))]}" ||
    fail "$step: the lit part of monitor $index is \"${lit[$((index + 1))]:-}\", not the picture's ${pw}x$ph+$ox+$oy (screen-$step.png)"
}

placed_at() { place=$(window_place); [ "$place" = "$1" ]; }
lit_as_fitted() { monitor_shot && box_fits "${lit[$(($1 + 1))]}"; }

# The work area the panels leave on monitor N, "x y w h": the monitor less
# what the struts of the managed windows (_NET_WM_STRUT_PARTIAL) reserve
# over it, the whole monitor where no manager runs.
monitor_work_area() {
  local client strut sw=${SCREEN_SIZE%x*} sh=${SCREEN_SIZE#*x}
  local sl sr st sb ly0 ly1 ry0 ry1 tx0 tx1 bx0 bx1 left top right bottom
  rect_fields "${monitors[$1]}"
  left=$rx top=$ry right=$((rx + rw)) bottom=$((ry + rh))
  for client in $(xprop -root -notype _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
    strut=$(xprop -id "$client" -notype _NET_WM_STRUT_PARTIAL 2>/dev/null | grep -o '= .*' | tr -d '=,')
    [ -n "$strut" ] || continue
    read -r sl sr st sb ly0 ly1 ry0 ry1 tx0 tx1 bx0 bx1 <<< "$strut"
    # Each band counts where it meets the monitor.
    [ "$st" -gt 0 ] && [ "$tx0" -lt $((rx + rw)) ] && [ "$tx1" -ge "$rx" ] && [ "$st" -gt "$top" ] && top=$st
    [ "$sb" -gt 0 ] && [ "$bx0" -lt $((rx + rw)) ] && [ "$bx1" -ge "$rx" ] && [ $((sh - sb)) -lt "$bottom" ] &&
      bottom=$((sh - sb))
    [ "$sl" -gt 0 ] && [ "$ly0" -lt $((ry + rh)) ] && [ "$ly1" -ge "$ry" ] && [ "$sl" -gt "$left" ] && left=$sl
    [ "$sr" -gt 0 ] && [ "$ry0" -lt $((ry + rh)) ] && [ "$ry1" -ge "$ry" ] && [ $((sw - sr)) -lt "$right" ] &&
      right=$((sw - sr))
  done
  echo "$left $top $((right - left)) $((bottom - top))"
}

# Whether the window, with its frame, stands wholly on monitor N and
# centred in that monitor's work area, to 2 px: the frame the manager draws
# (often a caption above and thin edges) is centred with the window. The
# game places a window more than once (without its caption, with it, and
# again once the manager has published its frame): a loaded machine shows
# an earlier place for a while. windowed_on STEP N.
windowed_on() {
  local step=$1 index=$2
  within 20 windowed_size || fail "$step: the window stands at $place, not at the picture's size"
  within 10 frame_on "$index"
  record "$step"
  echo "work area of monitor $index: $area" >> "$WORK/places.txt"
  monitor_shot && keep_screen "$step"
  frame_on "$index" || { fail "$step: $where (screen-$step.png)"; return 1; }
}
frame_on() {
  local fl fr ft fb w h x y ax ay aw ah off_x off_y place
  area=$(monitor_work_area "$1")
  read -r ax ay aw ah <<< "$area"
  read -r fl fr ft fb <<< "$(xprop -id "$wid" -notype _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ',')"
  fl=${fl:-0} fr=${fr:-0} ft=${ft:-0} fb=${fb:-0}
  place=$(window_place)
  read -r w h x y <<< "${place//[x+]/ }"
  rect_fields "${monitors[$1]}"
  where="the window at $place (frame $fl $fr $ft $fb) is not wholly on monitor $1 (${monitors[$1]})"
  [ -n "$x" ] && [ $((x - fl)) -ge "$rx" ] && [ $((y - ft)) -ge "$ry" ] &&
    [ $((x + w + fr)) -le $((rx + rw)) ] && [ $((y + h + fb)) -le $((ry + rh)) ] || return 1
  # Twice the frame's centre less twice the work area's.
  off_x=$(((x - fl) * 2 + w + fl + fr - ax * 2 - aw))
  off_y=$(((y - ft) * 2 + h + ft + fb - ay * 2 - ah))
  where="the window at $place (frame $fl $fr $ft $fb) is not centred in monitor $1's work area $ax,$ay ${aw}x$ah (its frame off by $off_x/2, $off_y/2)"
  [ "${off_x#-}" -le 4 ] && [ "${off_y#-}" -le 4 ]
}
windowed_size() { place=$(window_place); [ "${place%%+*}" = 800x600 ]; }

# Waits until the window's WM_STATE is WANT (Normal or Iconic).
await_wm_state() {
  within 30 wm_state_is "$1" && return 0
  fail "the window never came to be $1: $(xprop -id "$wid" WM_STATE 2>&1 | tr '\n' ' ')"
  return 1
}

wm_state_is() { xprop -id "$wid" WM_STATE 2>/dev/null | grep -q "window state: $1"; }

# Options, then the full-screen box: the window changes to full screen or
# out of it. Options stay open.
open_options() {
  click $(menu_button options)
  changed "options-$1" "$2"
  [ "$(differ "$WORK/step-$2.rgb" "$WORK/step-options-$1.rgb" 400x300+200+150)" -gt 100000 ] ||
    fail "$1: a click on Options did not open them"
}
tick_full_screen() {
  click $fullscreen_box
  find_window
}

# The new player's first start: full screen on the primary.
game_start || session_end
settled first-player 3
full_on first-start $primary
first_player_ann
find_window
full_on menu $primary

# Options, windowed: a window on the primary; full screen again there.
open_options first menu
tick_full_screen
windowed_on windowed $primary
tick_full_screen
full_on full-again $primary
key Escape
in_menu changed menu-again "options-first"

# Minimised and restored, it comes back full screen on the same monitor.
if [ "$manager" != none ]; then
  xdotool windowminimize "$wid"
  await_wm_state Iconic
  record minimised
  xdotool windowactivate "$wid" 2>/dev/null
  await_wm_state Normal
  find_window
  full_on restored $primary
  in_menu stable restored
fi
quit_by_esc first

# A player whose profile is windowed: the game starts in a window on the
# primary.
profiles="$WORK/appdata/Tervanik/Quorvel/PROFILES"
echo "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='0' iFullScreen='0'/></UserProfiles>" > "$WORK/profiles.plain"
"$GAME/../tools/qscramble" "$WORK/profiles.plain" "$profiles/profiles.xml" || fail "cannot write the profiles file"
game_start || session_end
windowed_on windowed-start $primary
past_preloader windowed-menu

# Moved wholly onto the other monitor and taken full screen there, it
# covers that monitor; windowed again, it stands centred on it.
rect_fields "${monitors[$other]}"
before=$(window_place)
xdotool windowmove "$wid" $((rx + 100)) $((ry + 100))
moved_on() {
  place=$(window_place)
  x=${place#*+} x=${x%+*}
  [ -n "$x" ] && [ "$place" != "$before" ] && [ "$x" -ge "$rx" ] && [ $((x + 800)) -le $((rx + rw)) ]
}
within 20 moved_on
record moved
moved_on || fail "the window never moved onto monitor $other: it stands at $place"
open_options second windowed-menu
tick_full_screen
full_on full-other $other
tick_full_screen
windowed_on windowed-other $other
key Escape
in_menu changed menu-other "options-second"
quit_by_esc second

# Whether monitor N shows something, or nothing but black.
monitor_lit() { monitor_shot && [ "${lit[$(($1 + 1))]}" != "0 0 0 0" ]; }
monitor_black() { monitor_shot && [ "${lit[$(($1 + 1))]}" = "0 0 0 0" ]; }

# The screensaver, earned: the scene on the primary, the other monitor
# black though another program's window stands there, and the pointer
# moving over the other monitor ends it.
write_key "$GAME/" "$TRUE_BYTES"
rect_fields "${monitors[$other]}"
xlogo -bg white -fg black -geometry "600x400+$((rx + 200))+$((ry + 200))" -title desktop-window 2>/dev/null &
xlogo_pid=$!
within 30 monitor_lit "$other"
keep_screen desktop
[ "${lit[$((other + 1))]}" != "0 0 0 0" ] || fail "the other program's window never showed on monitor $other"
xdotool mousemove $((rx + 50)) $((ry + 50))
mkdir -p "$WORK/elsewhere"
saver_start "$WORK/elsewhere"
saver_scene_drawn
full_on saver $primary
within 10 monitor_black "$other"
keep_screen saver-other
[ "${lit[$((other + 1))]}" = "0 0 0 0" ] ||
  fail "saver: monitor $other is not black, its lit part is ${lit[$((other + 1))]} (screen-saver-other.png)"
for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((rx + 50 + step * 40)) $((ry + 50 + step * 10)); done
wait_end saver
kill "$xlogo_pid" 2>/dev/null
wait "$xlogo_pid" 2>/dev/null
session_end
