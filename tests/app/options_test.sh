#!/usr/bin/env bash
# The options window in the real game: made player "Ann" opens it from the
# main menu, steps the bubble skin, moves both volume sliders, ticks the
# screensaver box, leaves full screen and comes back, then picks the second
# interface skin and accepts; in the new skin it moves the music slider with
# the keyboard and cancels with Esc. Each step must change what is shown (or
# the window); the third skin is chosen with the keyboard alone, and the menu
# must come back in it after a restart.
# Usage: options_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
source "$(dirname "$0")/screen_fill.sh"
mkdir -p "$QUORVEL_REGISTRY_DIR"
# The installation's consent to offer the screensaver ("True" and its zero).
printf 'QUORVEL-REGISTRY 1\n[SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver]\n"ScreenSaverIsAble"=binary:54 72 75 65 00\n' \
  > "$QUORVEL_REGISTRY_DIR/HKLM.reg"

# Where the options controls stand (see data/interface/dialogs/options.xml).
options_button=$(menu_button options) right_arrow="684 200" music_track="330 169" sound_track="190 241"
fullscreen_box="127 283" saver_box="435 283" second_skin="355 453" accept="300 507"
preview=180x72+470+164 music_row=250x40+135+150 sound_row=250x40+135+222 saver_row=40x40+415+263
fullscreen_row=40x40+107+263

# Changes since the screenshot `since` inside a rectangle, or a failure.
expect_change() {
  local what=$1 since=$2 now=$3 area=$4
  [ "$(differ "$WORK/step-$since.rgb" "$WORK/step-$now.rgb" "$area")" != 0 ] || fail "$what did not change the picture"
}
geometry() { xdotool getwindowgeometry "$wid" 2>/dev/null | grep -o "[0-9]*x[0-9]*$"; }
# Waits until the window's size differs from $1, then finds the picture.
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

# The new player starts in full screen, over the whole screen (there is no
# window manager: the game places its window itself); the box leaves it and
# comes back.
full="$screen+0+0"
await_place "$full" || fail "the new player's full screen stands at $place on a $screen screen"
click $fullscreen_box
await_geometry_change "$screen"
[ "$(geometry)" = 800x600 ] || fail "leaving full screen, the window is $(geometry), not the picture's 800x600"
stable screen-toggled
expect_change "the full-screen box" saver screen-toggled $fullscreen_row
click $fullscreen_box
await_place "$full" || fail "the full-screen box twice gave $place, not $full"
find_window
stable screen-back
[ "$(differ "$WORK/step-saver.rgb" "$WORK/step-screen-back.rgb" 600x140+100+110)" = 0 ] ||
  fail "back in the first screen mode the options look different"

click $second_skin
changed second-skin screen-back
click $accept
in_menu changed menu-skin2 second-skin
# The same menu, in the second skin: most of the picture changed colour.
[ "$(bytes_apart "$WORK/step-menu.rgb" "$WORK/step-menu-skin2.rgb")" -gt 200000 ] ||
  fail "accepting the second skin did not change the menu's look"
# With the keyboard, in the new skin: Tab to the music slider, two steps to
# the right, then Esc gives the volume back.
click $options_button
changed options-skin2 menu-skin2
key Tab Tab Right Right
changed keyboard options-skin2
expect_change "the music slider's keys" options-skin2 keyboard $music_row
key Escape
in_menu changed menu-cancelled keyboard
click $options_button
changed options-again menu-cancelled
[ "$(differ "$WORK/step-options-skin2.rgb" "$WORK/step-options-again.rgb" $music_row)" = 0 ] ||
  fail "Esc did not give the music volume back"
# The third skin, chosen with the keyboard: Tab to its radio button, space,
# Enter accepts.
key Escape
in_menu changed menu-skin2-again options-again
click $options_button
changed options-skin2-again menu-skin2-again
key Tab Tab Tab Tab Tab Tab Tab Tab Tab space Return
in_menu changed menu-skin3 options-skin2-again
[ "$(bytes_apart "$WORK/step-menu-skin2.rgb" "$WORK/step-menu-skin3.rgb")" -gt 200000 ] ||
  fail "choosing the third skin with the keyboard did not change the menu's look"
click $options_button
changed options-skin3 menu-skin3
key Escape
in_menu changed menu-end options-skin3
[ "$(differ "$WORK/step-menu-skin3.rgb" "$WORK/step-menu-end.rgb" 800x50+0+175)" -lt 3000 ] ||
  fail "Enter did not accept the third skin and bring the menu back"
quit_by_esc 1

game_start || session_end
click 700 560                    # past the preloader
# The menu comes back in the chosen skin (the pointer stands elsewhere).
again=0
for i in $(seq 1 200); do
  if shot "$WORK/now.rgb" && [ "$(differ "$WORK/step-menu-skin3.rgb" "$WORK/now.rgb" 800x50+0+175)" -lt 3000 ]; then
    again=1
    break
  fi
  sleep 0.1
done
in_menu stable menu-restart
[ $again = 1 ] || fail "after a restart the menu is not in the chosen skin"
quit_by_esc 2
session_end
