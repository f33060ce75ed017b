#!/usr/bin/env bash
# The online screens with the lobby the game ships, which cannot reach any
# server: the main menu counts nobody online, the chat opens from the menu
# and shows the lobby's offline line, a line typed there comes back marked as
# not sent, and Esc (keyboard) and Close (mouse) both lead back to the menu;
# a duel asked for from the menu waits for the lobby, then the player plays
# alone. The game ends cleanly at the end.
# Usage: chat_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_begin "$1" "$2"
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

# Pixels of the chat's lines (near white) inside its list, per thousand.
list_text() {
  convert "$1" -crop 372x260+154+156 +repage -fuzz 12% -fill black +opaque "#F0F0F0" \
    -fill white -opaque "#F0F0F0" -format "%[fx:int(mean*1000)]" info: 2>/dev/null
}

# Bright pixels (text) inside a rectangle WxH+X+Y of a capture, per thousand.
bright() {
  local source=$1
  case $source in *.rgb) source="-size 800x600 -depth 8 rgb:$1" ;; esac
  # shellcheck disable=SC2086
  convert $source -crop "$2" +repage -colorspace Gray -threshold 75% -format "%[fx:int(mean*1000)]" info: 2>/dev/null
}

game_start || session_end
first_player_ann
in_menu settled menu-online 2             # the lobby's count has come: Chat is enabled

click $(menu_button chat)          # Chat
changed chat menu-online
settled chat-offline 2             # the lobby's line has come
[ "$(list_text "$WORK/step-chat-offline.png")" -gt 0 ] || fail "the chat shows no line from the lobby"

type_text "hello, lobby"
changed typed chat-offline
key Return
# The input line empties at once; the lobby's echo reaches the list later.
region_changes typed 372x260+154+156 1 || fail "the line said did not come back into the list"
stable said
[ "$(differ "$WORK/step-typed.png" "$WORK/step-said.png" 244x32+148+440)" != 0 ] || fail "the edit was not emptied"

key Escape                         # leaves the chat by keyboard
in_menu changed menu-after-esc said
[ "$(differ "$WORK/step-menu-online.png" "$WORK/step-menu-after-esc.png" 800x40+0+162)" = 0 ] ||
  fail "Esc did not lead back to the menu"

click $(menu_button chat)          # Chat again, left by mouse
changed chat-again menu-after-esc
settled chat-again-offline 2
click 400 507                      # Close
in_menu changed menu-after-close chat-again-offline
[ "$(differ "$WORK/step-menu-online.png" "$WORK/step-menu-after-close.png" 800x40+0+162)" = 0 ] ||
  fail "Close did not lead back to the menu"

click $(menu_button duel)          # Duel: the lobby is asked for a recorded game
# No connection: the wait ends and the banner shows in the opponent's well
# (its right part, which the waiting box does not reach).
alone=0
for i in $(seq 1 300); do
  if shot "$WORK/now.rgb" && [ "$(bright "$WORK/now.rgb" 140x50+610+250)" -gt 0 ]; then
    alone=1
    break
  fi
  sleep 0.1
done
keep duel-alone
[ $alone = 1 ] || fail "no banner beside the lone player"
# The waiting box may still be on its way out: the duel screen settles
# (within the menus' tolerance, for the floating bubbles of its backdrop)
# before Esc goes to the game.
in_menu stable duel-settled
key Escape
in_menu changed menu-after-duel duel-settled
[ "$(differ "$WORK/step-menu-online.png" "$WORK/step-menu-after-duel.png" 800x40+0+162)" = 0 ] ||
  fail "Esc did not lead from the duel back to the menu"
quit_by_esc 1
session_end
