#!/usr/bin/env bash
# Installs the build into a prefix of its own, makes the installation
# read-only and plays the installed game as a user who started it from
# another folder: the preloader, a new player "Ann", the main menu, and out
# with Esc. The save, the registry stand-in and the log are then in the XDG
# folders, and the installation is as it was. The main menu is kept as the
# screenshot the metainfo names (<work>/screenshots/).
# Usage: game_test.sh <build folder> <work folder>
set -uo pipefail
source "$(dirname "$0")/install_session.sh"
installed_session "$1" "$2"
installed_game_to_menu
# The pointer out of the screenshot's way: first where the game shows that
# it drew it (a few of its pixels inside the picture), then to the corner,
# where what it draws of itself may be none.
hover 792 590
move_pointer 799 599
in_menu stable screenshot
quit_by_esc 1

profiles=$XDG_DATA_HOME/Tervanik/Quorvel/PROFILES/profiles.xml
[ -s "$profiles" ] || fail "no profiles saved in $XDG_DATA_HOME"
"$1/tools/qscramble" "$profiles" "$WORK/profiles.txt" >/dev/null 2>&1 &&
  grep -q "iProfileName=[\"']Ann[\"']" "$WORK/profiles.txt" || fail "the saved profiles have no Ann"
app_path=$(machine_value app_path)
expected=$(cd "$DATA" && pwd -P)/
[ "$app_path" = "sz:\"$expected\"" ] || fail "app_path names $app_path, not the installed data folder"
log=$XDG_STATE_HOME/quorvel/Zembra.html
[ -s "$log" ] || fail "no log in the state folder"
[ -z "$(log_errors "$log")" ] || fail "the log has errors: $(log_errors "$log")"
installation_unchanged

# The metainfo's screenshot: the main menu the installed game showed.
metainfo=$(ls "$SHARE"/metainfo/*.metainfo.xml 2>/dev/null | head -1)
url=$(grep -o '<image[^>]*>[^<]*' "$metainfo" 2>/dev/null | sed 's/.*>//')
size=$(grep -o '<image[^>]*' "$metainfo" 2>/dev/null | sed 's/.*width="\([0-9]*\)" height="\([0-9]*\)".*/\1x\2/')
mkdir -p "$WORK/screenshots"
if [ -n "$url" ] && cp "$WORK/step-screenshot.png" "$WORK/screenshots/${url##*/}"; then
  [ "$(identify -format '%wx%h' "$WORK/screenshots/${url##*/}")" = "$size" ] ||
    fail "the screenshot is not of the size the metainfo gives ($size)"
else
  fail "no screenshot named in the metainfo"
fi
session_end
