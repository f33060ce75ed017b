#!/usr/bin/env bash
# The options window in the real game: made player "Ann" opens it from the
# main menu, steps the bubble skin, moves both volume sliders, ticks the
# screensaver box, switches to full screen and back, then picks the second
# interface skin and accepts. Each step must change what is shown (or the
# window), and the menu must come back in the new skin, also after a restart.
# Usage: options_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
mkdir -p "$QUORVEL_REGISTRY_DIR"
# The installation's consent to offer the screensaver ("True" and its zero).
printf 'QUORVEL-REGISTRY 1\n[SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver]\n"ScreenSaverIsAble"=binary:54 72 75 65 00\n' \
  > "$QUORVEL_REGISTRY_DIR/HKLM.reg"

# Where the options controls stand (see data/interface/dialogs/options.xml).
options_button="400 418" right_arrow="684 214" music_track="330 179" sound_track="190 255"
fullscreen_box="127 297" saver_box="127 335" second_skin="355 459" accept="300 509"
preview=180x72+470+178 music_row=250x40+135+160 sound_row=250x40+135+236 saver_row=40x40+107+315

# Changes since the screenshot `since` inside a rectangle, or a failure.
expect_change() {
  local what=$1 since=$2 now=$3 area=$4
  [ "$(differ "$WORK/step-$since.rgb" "$WORK/step-$now.rgb" "$area")" != 0 ] || fail "$what did not change the picture"
}
geometry() { xdotool getwindowgeometry "$wid" 2>/dev/null | grep -o "[0-9]*x[0-9]*$"; }
# Waits until the window's size differs from $1, then finds it again.
await_geometry_change() {
  local before=$1 i
  for i in $(seq 1 300); do
    [ "$(geometry)" != "$before" ] && break
    sleep 0.1
  done
  find_window
}

game_start || session_end
first_player_ann
click $options_button
changed options menu
same "$WORK/step-options.rgb" "$WORK/step-menu.rgb" && fail "the options window did not open"

click $right_arrow
changed bubbles options
expect_change "the bubble-skin arrow" options bubbles $preview
[ "$(differ "$WORK/step-options.rgb" "$WORK/step-bubbles.rgb" 600x250+100+300)" -lt 5000 ] ||
  fail "the arrow changed more than the preview"

click $music_track
changed music bubbles
expect_change "the music slider" bubbles music $music_row
click $sound_track
changed sound music
expect_change "the effects slider" music sound $sound_row

click $saver_box
changed saver sound
expect_change "the screensaver box" sound saver $saver_row
saver=$("$GAME/../tools/quorvel-reg" get HKCU "Control Panel\\Desktop" SCRNSAVE.EXE 2>/dev/null)
case $saver in
  *zembra.scr*) ;;
  *) fail "ticking the screensaver box wrote \"$saver\" as the desktop's screensaver" ;;
esac

windowed=$(geometry)
click $fullscreen_box
await_geometry_change "$windowed"
[ "$(geometry)" = 1024x768 ] || fail "full screen gave a window of $(geometry), not the whole 1024x768 screen"
stable fullscreen
expect_change "the full-screen box" saver fullscreen 40x40+107+277
click $fullscreen_box
await_geometry_change 1024x768
[ "$(geometry)" = "$windowed" ] || fail "leaving full screen gave $(geometry), not $windowed"
stable windowed

click $second_skin
changed second-skin windowed
click $accept
changed menu-skin2 second-skin
# The same menu, in the second skin: most of the picture changed colour.
[ "$(differ "$WORK/step-menu.rgb" "$WORK/step-menu-skin2.rgb")" -gt 200000 ] ||
  fail "accepting the second skin did not change the menu's look"
key Escape
wait_end 1

game_start || session_end
click 700 560                    # past the preloader
stable menu-restart
for i in $(seq 1 100); do
  [ "$(differ "$WORK/step-menu-skin2.rgb" "$WORK/step-menu-restart.rgb" 800x150+0+0)" -lt 3000 ] && break
  changed menu-restart menu-restart
done
[ "$(differ "$WORK/step-menu-skin2.rgb" "$WORK/step-menu-restart.rgb" 800x150+0+0)" -lt 3000 ] ||
  fail "after a restart the menu is not in the chosen skin"
key Escape
wait_end 2
session_end
