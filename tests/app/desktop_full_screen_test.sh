#!/usr/bin/env bash
# Full screen under a large desktop's window manager (mutter, kwin or xfwm4
# with its panel: desktop_managers.sh), as a player meets it. The new
# player's first start stays up, full screen and Normal, its picture
# covering the screen and live (two captures of the screen a second apart
# differ). A click on Options opens them; unticking full screen gives a
# window, its frame centred in the work area, with the game's own pointer
# nowhere in it while the real one stands outside, and ticking it again
# gives full screen, live, again. Minimised and restored
# (_NET_ACTIVE_WINDOW) with the pointer resting on a menu button, the game
# comes back full screen with that button lit. The manager's close ends it
# with code 0. Started again with a windowed profile, the game stands in a
# window whose frame (the manager gives it only once the window is shown)
# is centred in the work area. _NET_WM_STATE and WM_STATE of each step go
# to <work>/states.txt, the screen of each to screen-STEP.png.
# Usage: desktop_full_screen_test.sh <game folder with quorvel> <work folder> mutter|kwin|xfwm4
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/desktop_managers.sh"
session_begin "$1" "$2"
manager=$3
desktop_tools wmctrl
source "$(dirname "$0")/screen_fill.sh"
start_desktop_manager "$manager"
rm -f "$WORK/states.txt"

# Where the options controls stand (see data/interface/dialogs/options.xml).
fullscreen_box="127 283"

# Waits until the window's WM_STATE is WANT (Normal or Iconic) and full
# screen is in its _NET_WM_STATE (FULL yes) or not (no), or either (any);
# records both as step STEP either way.
window_states() {
  local step=$1 want=$2 full=$3 i props held
  for i in $(seq 1 300); do
    props=$(xprop -id "$wid" _NET_WM_STATE WM_STATE 2>/dev/null)
    held=no
    grep -q _NET_WM_STATE_FULLSCREEN <<< "$props" && held=yes
    grep -q "window state: $want" <<< "$props" && [[ $full == any || $held == "$full" ]] && break
    sleep 0.1
  done
  printf '%s\n%s\n\n' "== $step" "$props" >> "$WORK/states.txt"
  grep -q "window state: $want" <<< "$props" && [[ $full == any || $held == "$full" ]] && return 0
  fail "$step: the window is not $want with full screen $full: $(tr '\n' ' ' <<< "$props")"
  return 1
}
# Whether the window, with its frame, comes to stand inside the work area
# (the screen where the manager names none) and centred in it: the frame
# the manager draws (often thicker on one side, a caption above and a thin
# edge below) is centred with the window, to a pixel for halving. The game
# places a window leaving full screen more than once (without its caption,
# with it, and again once the manager has published its frame), and a
# loaded machine shows an earlier place for a while.
in_work_area() {
  local i
  for i in $(seq 1 100); do
    if place_in_work_area; then
      printf '== %s place\n%s\n\n' "$1" "$where" >> "$WORK/states.txt"
      return 0
    fi
    sleep 0.1
  done
  fail "$1: $where"
  return 1
}
place_in_work_area() {
  local place ax=0 ay=0 aw=${screen%x*} ah=${screen#*x} fl fr ft fb w h x y off_x off_y
  read -r ax ay aw ah <<< "$(xprop -root -notype _NET_WORKAREA 2>/dev/null | grep -o '= [0-9, ]*$' | tr -d '=,' | awk '{ print $1, $2, $3, $4 }')"
  [ -n "$ah" ] || read -r ax ay aw ah <<< "0 0 ${screen%x*} ${screen#*x}"
  read -r fl fr ft fb <<< "$(xprop -id "$wid" -notype _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ',')"
  fl=${fl:-0} fr=${fr:-0} ft=${ft:-0} fb=${fb:-0}
  place=$(window_place)
  read -r w h x y <<< "${place//[x+]/ }"
  where="the window at $place (frame $fl $fr $ft $fb) is not inside the work area $ax,$ay ${aw}x$ah"
  [ -n "$x" ] && [ $((x - fl)) -ge "$ax" ] && [ $((y - ft)) -ge "$ay" ] &&
    [ $((x + w + fr)) -le $((ax + aw)) ] && [ $((y + h + fb)) -le $((ay + ah)) ] || return 1
  # Twice the frame's centre less twice the work area's.
  off_x=$(((x - fl) * 2 + w + fl + fr - ax * 2 - aw))
  off_y=$(((y - ft) * 2 + h + ft + fb - ay * 2 - ah))
  where="the window at $place (frame $fl $fr $ft $fb) is not centred in the work area $ax,$ay ${aw}x$ah (its frame off by $off_x/2, $off_y/2)"
  [ "${off_x#-}" -le 2 ] && [ "${off_y#-}" -le 2 ] || return 1
  where="the window at $place (frame $fl $fr $ft $fb), its frame off the work area's ($ax,$ay ${aw}x$ah) centre by $off_x/2, $off_y/2"
}
# Waits until the window is as large as the picture, its windowed size.
await_windowed() {
  local i
  for i in $(seq 1 300); do
    place=$(window_place)
    case $place in 800x600+*) return 0 ;; esac
    sleep 0.1
  done
  return 1
}
# Whether the screen is live: two captures a second apart differ (a
# starved game may draw nothing new for a second: a few tries).
screen_live() {
  local name=$1 try
  for try in 1 2 3 4 5; do
    screen_shot "$name-1" >/dev/null && cp "$WORK/screen.rgb" "$WORK/live.rgb"
    sleep 1
    screen_shot "$name-2" >/dev/null
    cmp -s "$WORK/live.rgb" "$WORK/screen.rgb" || return 0
  done
  fail "$name: the screen stood still (screen-$name-1.png, screen-$name-2.png)"
}

# The new player's first start: full screen, and it stays so while the
# first-player screen settles.
game_start || session_end
settled first-player 3
window_states first-start Normal yes
fills_screen first-start
first_player_ann
window_states menu Normal yes
fills_screen menu
screen_live menu

# Options open with a click at the button's place on the screen.
click $(menu_button options)
changed options menu
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-options.rgb" 400x300+200+150)" -gt 100000 ] ||
  fail "a click on Options did not open them"

# Unticked, full screen gives way to a window, centred in the work area; the game
# draws its pointer where the real one stands (or nowhere).
click $fullscreen_box
window_states windowed Normal no
# A loaded machine shows the window at its new size with the old picture
# in it for a while: the pointer is judged once the picture stands 1:1 in
# the window, the options' title as it was.
await_windowed || fail "windowed: the window stands at $place"
find_window
region_returns options 200x40+300+50 1500 || fail "windowed: the options are not shown 1:1 (step-windowed)"
pointer_as_real windowed 760 40
screen_shot windowed >/dev/null
in_work_area windowed

# Ticked again: full screen, covering and live.
click $fullscreen_box
window_states full-again Normal yes
find_window
fills_screen full-again
key Escape
in_menu changed menu-again options
screen_live menu-again

# Minimised and restored with the pointer resting on Options: the same
# button is lit when the game comes back.
hover $(menu_button options)
in_menu stable options-lit
# Minimised, the game leaves full screen if it learns of the loss of the
# keyboard before the manager has marked the window Iconic; marked first,
# it keeps full screen with the manager until it is shown again. Either
# way it must come back full screen.
xdotool windowminimize "$wid"
window_states minimised Iconic any
xdotool windowactivate "$wid" 2>/dev/null
window_states restored Normal yes
find_window
fills_screen restored
in_menu stable restored
for button in solo duel howtoplay top10 options; do
  read -r bx by <<< "$(menu_button $button)"
  [ "$(differ "$WORK/step-options-lit.rgb" "$WORK/step-restored.rgb" 220x44+$((bx - 110))+$((by - 22)))" -lt 3000 ] ||
    fail "restored, the $button button is not as before the minimise (the pointer rests on options)"
done

# The manager's close ends the game, as its Quit does.
wmctrl -i -c "$wid"
wait_end close

# A player whose profile is windowed: the game starts in a window.
profiles="$WORK/appdata/Tervanik/Quorvel/PROFILES"
echo "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='0' iFullScreen='0'/></UserProfiles>" > "$WORK/profiles.plain"
"$GAME/../tools/qscramble" "$WORK/profiles.plain" "$profiles/profiles.xml" || fail "cannot write the profiles file"
game_start || session_end
window_states windowed-start Normal no
await_windowed || fail "windowed start: the window stands at $place"
in_work_area windowed-start
screen_shot windowed-start >/dev/null
wmctrl -i -c "$wid"
wait_end close-windowed
session_end
