#!/usr/bin/env bash
# A duel left halfway, continued: Duel asks whether to continue, Continue
# opens the duel screen on the saved level and asks the lobby once for an
# opponent; the lobby the game ships cannot be reached, so its one answer
# ends the wait and the player plays alone: a shot flies, and the banner
# beside the field shows its button, which opens its screen. Esc leads back
# to the game and on to the menu.
# Usage: duel_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

# "Dana", who completed two duel levels alone (the level kept is the next
# one to play).
profiles="$WORK/appdata/Tervanik/Quorvel/PROFILES"
mkdir -p "$profiles"
echo "<UserProfiles Default='Dana'><Profile iProfileName='Dana' iDuelLevel='2' iDuelTotalScore='900'" \
     "iCurrentDuelLevelData='OncePlayed' iSoloLevel='-1' iShowHelp='0' iMusic='0' iSound='0'" \
     "iFullScreen='0' iAvID='5'/></UserProfiles>" > "$WORK/profile.plain"
"$GAME/../tools/qscramble" "$WORK/profile.plain" "$profiles/profiles.xml" || fail "cannot write the profile"

popup=400x260+200+170
# The middle boxes' place left of the banner, whose rotation goes on meanwhile.
beside_banner=330x260+200+170
# The left of the player's field, which no box in the middle reaches.
field_left=150x480+40+40
# Where the banner's buttons stand, right of the middle boxes.
banner_button=130x46+605+330

game_start || session_end
past_preloader menu
click $(menu_button duel)
in_menu changed question menu
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-question.rgb" $popup)" != 0 ] ||
  fail "Duel did not offer to continue the saved duel"
click 305 360                      # Continue
changed duel question

# The pointer rests over the left of the field; a click there shoots once
# the wait for the lobby has ended. A box left waiting on top would take
# every click and never go.
hover 120 420
fired=0
for try in $(seq 1 20); do
  stable "aim-$try"
  xdotool click 1
  for i in $(seq 1 50); do
    if shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-aim-$try.rgb" "$WORK/now.rgb" $field_left)" -ge 1500 ]; then
      fired=1
      break
    fi
    sleep 0.1
  done
  [ $fired = 1 ] && break
done
stable shot
[ $fired = 1 ] || fail "no shot: the duel screen never took a click"

# Alone, the banner rotates: one of its two buttons (how to play, the
# lobby's login) shows at a time, and a click on it opens its screen over
# the game. Which of the two the click meets depends on how long the
# captures took; either will do.
hover 120 420
if region_changes shot $banner_button 1500; then
  keep banner-button
  click 650 353
  changed banner-screen banner-button
  [ "$(differ "$WORK/step-banner-button.rgb" "$WORK/step-banner-screen.rgb" $popup)" -gt 20000 ] ||
    fail "the banner's button opened nothing"
  # The screen's own animation goes on meanwhile; only the game's picture
  # coming back beside the banner shows that Esc closed the screen.
  key Escape
  region_returns banner-button $beside_banner 1500 || fail "Esc did not lead back to the game"
  stable back-in-duel
else
  fail "the banner beside the lone player shows no button"
fi

key Escape
in_menu changed menu-after-duel "$(last_step)"
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-menu-after-duel.rgb" 800x40+0+162)" = 0 ] ||
  fail "Esc did not lead from the duel back to the menu"
quit_by_esc 1
session_end
