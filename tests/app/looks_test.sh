#!/usr/bin/env bash
# The main menu's special looks on the real program: with a profile "Ann"
# the game opens the menu, where soap bubbles float at both sides. Moving
# the pointer over the title (a particle button) must make the title's area
# change (glow, wobble, sparks), between its letters as well as on them; the
# pointer beside a menu button must leave the button as it was, and on the
# button's picture beside its caption must light it. Bubbles move all the time, so screens settle with a tolerance and the
# checks compare regions that no bubble reaches. A click on the title plays
# the intro, which must end by itself in the menu with the lobby answering.
# Usage: looks_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

# A previous run's profiles file, scrambled as the game keeps it.
profiles="$WORK/appdata/Tervanik/Quorvel/PROFILES"
mkdir -p "$profiles"
echo "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='0' iFullScreen='0'/></UserProfiles>" > "$WORK/profiles.plain"
"$GAME/../tools/qscramble" "$WORK/profiles.plain" "$profiles/profiles.xml" || fail "cannot write the profiles file"

# Floating bubbles change some tens of thousands of colour bytes between
# two captures; a new screen changes hundreds of thousands.
export STABLE_TOLERANCE=120000
title=440x100+180+40      # inside the title, above the greeting
solo=190x36+315+233       # inside the Solo button, right of where the pointer stands beside it
# Waits until the region differs from the kept step by more than a few
# pixels; 0 when it did.
region_changes() {
  local step=$1 region=$2 i
  for i in $(seq 1 100); do
    shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-$step.rgb" "$WORK/now.rgb" "$region")" -gt 300 ] && return 0
    sleep 0.05
  done
  return 1
}

game_start || session_end
stable start
click 780 590                    # ends the preloader if it is still up; nothing there in the menu
for i in $(seq 1 50); do
  shot "$WORK/now.rgb" && [ "$(bytes_apart "$WORK/step-start.rgb" "$WORK/now.rgb")" -ge 300000 ] && break
  sleep 0.1
done
stable menu
# The menu without the pointer on anything: its title and buttons stand
# still while the bubbles float.
shot "$WORK/now.rgb"
[ "$(differ "$WORK/step-menu.rgb" "$WORK/now.rgb" "$title")" = 0 ] || fail "the title moves by itself"
[ "$(differ "$WORK/step-menu.rgb" "$WORK/now.rgb" "$solo")" = 0 ] || fail "the Solo button changes by itself"
[ "$(differ "$WORK/step-menu.rgb" "$WORK/now.rgb" 260x330+0+270)" -gt 0 ] || fail "no bubble floats"

# Beside the button's picture: nothing happens.
hover 262 251
for i in 1 2 3 4 5; do
  shot "$WORK/now.rgb"
  [ "$(differ "$WORK/step-menu.rgb" "$WORK/now.rgb" "$solo")" = 0 ] || { fail "the button lit beside its picture"; break; }
done
keep beside-button
# On the picture beside the caption, below the middle line: the button lights.
hover 285 268
region_changes menu "$solo" || fail "the Solo button did not light under the pointer beside its caption"
keep on-button

# Across the title's letters: it is flung away, lit and sparkles.
hover 780 590
for x in $(seq 230 12 570); do hover "$x" 105; done
region_changes menu "$title" || fail "the title did not answer the pointer"
keep title-hovered
# Between the letters, in the box's top left corner above the "Q": the title
# answers there too.
hover 780 590
for i in $(seq 1 100); do
  shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-menu.rgb" "$WORK/now.rgb" "$title")" = 0 ] && break
  sleep 0.1
done
keep title-at-rest
for y in 26 30 34; do hover 175 "$y"; hover 215 "$y"; done
region_changes title-at-rest "$title" || fail "the title did not answer the pointer between its letters"
keep title-box-hovered

# A click on the title opens the intro. Its movie plays in the lobby's
# player and says when it has finished; then the intro fades in the
# shooter, fills its bar and opens the menu again by itself, and the lobby
# answers that menu's online count as before. A menu shows "Playing
# offline" until the lobby's answer comes, a moment after it opens (the
# menu kept above may be from before it): the count is compared with the
# menu as it stands after all the steps above.
online=150x18+325+568     # "Players online: 0" under the buttons
# The title is clicked at rest: flung by the pointer it may not be under it.
hover 780 590
region_returns menu "$title" 1
keep before-intro
click 400 90
region_changes menu "$solo" || fail "the intro did not open"
keep intro
region_returns menu "$solo" 1 || fail "the intro did not end by itself"
keep after-intro
region_returns before-intro "$online" 1 || fail "the lobby did not answer the menu after the intro"
keep online-after-intro

quit_by_esc 1
session_end
