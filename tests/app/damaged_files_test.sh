#!/usr/bin/env bash
# A damaged installation, as a player may have it: in a copy of the game
# folder one file is removed or overwritten with garbage. The player must get
# exactly one box that names the file and asks for a reinstall, and after it
# the program must end by itself: never a screen that waits for ever, never
# a cascade of boxes. Every box shown is written to QUORVEL_MSGBOX_LOG; the
# boxes are real windows, closed with the keyboard as a player would.
# Usage: damaged_files_test.sh <game folder with quorvel> <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
session_tools="$session_tools xwininfo"
session_begin "$1" "$2"
intact=$GAME
tools=$intact/../tools
"$tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

# A copy of the game folder in which `file` is removed (how "remove") or
# replaced by bytes of no format (how "garble"). Nothing a program writes is
# shared with the game folder, where other tests run beside this one: the
# data, which no program writes, are symbolic links in folders of the
# copy's own; the programs are hard links (a program never writes itself),
# so that each takes the copy for its own folder and logs there, into a log
# of its own (the game folder's is left out). A changed file is written
# anew, never through a link.
damaged_copy() {
  local file=$1 how=$2 program
  rm -rf "$WORK/game"
  cp -rs "$intact/." "$WORK/game" || return 1
  rm -f "$WORK/game/Zembra.html"
  for program in quorvel zembra; do
    rm -f "$WORK/game/$program"
    ln "$intact/$program" "$WORK/game/$program" 2>/dev/null || cp "$intact/$program" "$WORK/game/$program"
  done
  rm -f "$WORK/game/$file"
  if [ "$how" = garble ]; then
    head -c 4096 /dev/zero | tr '\0' 'Q' > "$WORK/game/$file"
    printf '\x07\x00\xff\x7f' | dd of="$WORK/game/$file" conv=notrunc status=none
  fi
  GAME=$WORK/game
}

box_count() { [ -f "$WORK/boxes.log" ] && wc -l < "$WORK/boxes.log" || echo 0; }
alive() { kill -0 "$pid" 2>/dev/null; }

# The window of a box on the screen, if any. SDL names it in UTF-8 only,
# which xdotool's search does not read; the window tree shows it.
box_window() { xwininfo -root -tree 2>/dev/null | awk '/"Alert": \(/ { print $1; exit }'; }

# Closes the box on the screen with Enter, as a player would; false when
# none came within about a minute.
close_box() {
  local box i
  for i in $(seq 1 600); do
    box=$(box_window)
    if [ -n "$box" ]; then
      xwd -root -silent 2>/dev/null | convert xwd:- "$WORK/step-$name-box.png" 2>/dev/null
      for i in $(seq 1 100); do
        xdotool windowfocus "$box" 2>/dev/null && xdotool key Return
        sleep 0.2
        [ "$(box_window)" = "$box" ] || return 0
      done
      return 0
    fi
    alive || return 1
    sleep 0.1
  done
  return 1
}

# One damaged start: the first box must come and name `file`; then the
# program must end (or, with "goes-on", show the main menu and end by its
# Quit button), closing (and counting) any further box on the way.
damaged_start() {
  local name=$1 file=$2 how=$3 after=${4:-ends} i
  damaged_copy "$file" "$how"
  rm -f "$WORK/boxes.log"
  (cd "$GAME" && exec env -u QUORVEL_HEADLESS QUORVEL_MSGBOX_LOG="$WORK/boxes.log" SDL_VIDEODRIVER=x11 \
     SDL_AUDIODRIVER=dummy ./quorvel) &
  pid=$!
  close_box || fail "$name: no box was shown"
  if [ "$after" = goes-on ] && find_window; then
    click 700 560
    in_menu stable "$name-menu"
    click $(menu_button quit)
  fi
  for i in $(seq 1 1200); do
    alive || break
    [ -n "$(box_window)" ] && close_box
    sleep 0.1
  done
  if alive; then
    fail "$name: the program did not end after the box"
    kill -KILL "$pid"
  fi
  wait "$pid" 2>/dev/null
  pid=
  local boxes
  boxes=$(box_count)
  [ "$boxes" = 1 ] || fail "$name: $boxes boxes instead of one: $(cut -f4 "$WORK/boxes.log" | tr '\n' '|')"
  local text
  text=$(head -1 "$WORK/boxes.log" 2>/dev/null | cut -f4)
  case $text in
    *"$file"*) ;;
    *) fail "$name: the box does not name $file: $text" ;;
  esac
  case $text in
    *reinstall*) ;;
    *) fail "$name: the box does not say to reinstall: $text" ;;
  esac
}

# A player exists, so that the start leads to the main menu.
game_start || session_end
first_player_ann
click $(menu_button quit)
wait_end 1

damaged_start common-index 800x600/Interface/common_skin/bmst.bin remove
damaged_start skin-index 800x600/Interface/Skin1/bmst.bin remove
damaged_start skin-index-garbled 800x600/Interface/Skin1/bmst.bin garble
damaged_start skin-pictures 800x600/Interface/Skin1/bmdt0.bin garble
damaged_start bubble-index 800x600/Game/Skin1/bmst.bin remove
damaged_start fonts 800x600/Interface/common_skin/fonts.xml remove
damaged_start fonts-garbled 800x600/Interface/common_skin/fonts.xml garble
damaged_start menu-missing 800x600/Interface/Skin1/main_menu.xml remove
damaged_start menu-garbled 800x600/Interface/Skin1/main_menu.xml garble
damaged_start preloader 800x600/Interface/Skin1/preloader.xml remove
damaged_start backdrop 800x600/Interface/Skin1/Data1.dat garble
damaged_start backdrop-missing 800x600/Interface/Skin1/Data1.dat remove
damaged_start dictionary 800x600/Interface/Skin1/Dict.xml remove goes-on
rm -rf "$WORK/game"
session_end
