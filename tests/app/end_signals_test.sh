#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the real programs in time (a stall guard on
# their own time: end_in_time), with the exit code of their own end (0), in the
# state STATE, once for each signal, and leave no process of theirs behind
# (a message box's, zenity's). They end as the menu's Quit does: the player
# made on the first run is greeted by the next, and a solo
# game ended by a signal is what "Continue" brings back. With ENDS `window`,
# another program destroys the game's window instead (xdotool windowclose, as
# a misbehaving tool or a crashed compositor does): the game ends the same
# way, with exit code 1 and one line on stderr saying so. With ENDS
# `connection`, another program closes the game's connection to the X
# server (xdotool windowkill, as a server that crashes or ends with the
# session does): the same again, the line saying that the display is gone,
# or, with a dialog up, that the window was destroyed (the dialog's watch,
# on a connection of its own, sees that first).
#
#   starting     quorvel just started: the signal is caught, no window yet
#   sound-box    quorvel's "Error initializing DirectSound" box at start-up
#   preloader    quorvel's first screen
#   first-player the first-player screen, a name typed and not confirmed:
#                no player is half made (no profile, nameless or not), and
#                the next start asks for the name again
#   menu         the main menu
#   question     the main menu's question "quit?" (Esc)
#   game         a solo game after some shots; Continue restores its field
#                and score
#   alert        the "could not be saved" Alert box (read-only profiles)
#   file-dialog  zenity's file dialog of "own picture"
#   saver-box    zembra /s and /t: the Alert box of a saver without game data
#   saver        zembra /t showing its scene
#
# Usage: end_signals_test.sh <game folder with quorvel and zembra> <work folder> <state> [signals|window|connection]
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
source "$(dirname "$0")/../saver/saver_session.sh"
state=$3
# The ends each state is tried with: the signals, or the window's end.
case ${4:-signals} in
  signals) ENDS="TERM INT HUP" ;;
  window) ENDS=WINDOW ;;
  connection) ENDS=CONNECTION ;;
  *) echo "FAIL: no ends ${4}"; exit 1 ;;
esac
session_begin "$1" "$2"
for tool in zenity pgrep; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
profiles=$WORK/appdata/Tervanik/Quorvel/PROFILES
# Boxes stand where a window manager puts them, and it gives the game the
# focus back after one, as on a desktop.
start_window_manager

# The program's own processes and those it started (a forked message box,
# zenity), as the kernel lists them.
family() { echo "$pid" $(pgrep -P "$pid"); }

# Waits until the program catches every signal the test may send it: one
# sent before its handler is set kills the program, as it kills any program.
# The handlers are set one after another, so one caught says nothing of
# the next.
catches_signals() {
  local i caught name wanted=0
  for name in TERM INT HUP; do wanted=$(( wanted | 1 << ($(kill -l "$name") - 1) )); done
  for i in $(seq 1 600); do
    caught=$(awk '/^SigCgt:/ {print $2}' /proc/$pid/status 2>/dev/null)
    [ -n "$caught" ] && (( (16#$caught & wanted) == wanted )) && return 0
    sleep 0.01
  done
  fail "$state: the program never caught SIGTERM, SIGINT and SIGHUP"
}

# Sends signal SIG (WINDOW: destroys the game's window from another client;
# CONNECTION: closes the game's connection) and sees every process of the
# program's family end in time (end_in_time), the program with exit code
# END_CODE (default 0; 1 and one line on stderr for WINDOW and CONNECTION).
# A program still running after END_GIVE_UP_MS (10 s) is killed.
ends_by() {
  local sig=$1 tag=$2 members code=${END_CODE:-0} what=SIG$1
  members=$(family)
  # The shell sends a signal itself; xdotool, whose own start took up to
  # 1.7 s on a loaded machine, ends the window or the connection, and the
  # clock starts once it has.
  if [ "$sig" = WINDOW ]; then
    code=1 what="the window's end"
    xdotool windowclose "$wid"
    end_clock_start "$pid"
  elif [ "$sig" = CONNECTION ]; then
    code=1 what="the connection's end"
    xdotool windowkill "$wid"
    end_clock_start "$pid"
  else
    end_clock_start "$pid"
    kill -s "$sig" "$pid"
  fi
  end_clock_wait
  echo "$tag: ended $(end_took) after $what"
  end_in_time || fail "$tag: $what ended the program after $(end_took); its main thread stood blocked in: $(end_where)"
  if kill -0 "$pid" 2>/dev/null; then fail "$tag: the program did not end"; kill -KILL "$pid"; fi
  wait "$pid"
  local ended=$? member
  pid=
  [ "$ended" = "$code" ] || fail "$tag: exit code $ended, not $code"
  for member in $members; do
    kill -0 "$member" 2>/dev/null && { fail "$tag: process $member ($(cat /proc/$member/comm)) outlived the program"; kill -KILL "$member"; }
  done
  grep -i "terminate called\|AddressSanitizer\|runtime error" "$WORK/stderr-$tag" && fail "$tag: see its stderr"
  local line=
  case $sig in
    WINDOW) line="$PROGRAM: its window on the X display $DISPLAY was destroyed by another program" ;;
    CONNECTION) line="$PROGRAM: the X display $DISPLAY is gone"
      [ -n "${DIALOG_UP:-}" ] && line="$PROGRAM: its window on the X display $DISPLAY was destroyed by another program" ;;
  esac
  if [ -n "$line" ]; then
    [ "$(cat "$WORK/stderr-$tag")" = "$line" ] || fail "$tag: stderr says: $(head -c 600 "$WORK/stderr-$tag")"
  fi
  # What the end saved is whole: no temporary or damaged copy beside it.
  [ -d "$profiles" ] && ls "$profiles" | grep -v '^[0-9]*\.bin$\|^profiles\.xml$' | grep . &&
    fail "$tag: files left in $profiles"
  return 0
}

# Starts quorvel with its stderr kept for TAG. WRAP (words, may be empty)
# comes between the environment and the program, as GAME_WRAP does.
start_game() {
  # shellcheck disable=SC2086
  (cd "$PLAY_DIR" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ${EXTRA_ENV:-} ${WRAP:-} \
    ./quorvel 2>"$WORK/stderr-$1") &
  pid=$!
}
game_window() { find_window || { fail "$1: no game window"; session_end; }; }
# The game's own window while it is not shown yet (find_window finds only
# shown ones): the program's window of the game's name.
hidden_game_window() { xdotool search --pid "$pid" --name '^Quorvel$' 2>/dev/null | head -1 | grep .; }

# The window whose name is NAME (xwininfo finds what xdotool does not).
titled() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | head -1 | awk '{print $1}'; }
await_titled() {
  local i id
  for i in $(seq 1 600); do
    id=$(titled "$1")
    [ -n "$id" ] && xdotool getwindowgeometry "$id" >/dev/null 2>&1 && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The menu greeting Ann, past the preloader, as the first later start showed
# it (the first start's menu was full screen, scaled: other pixels). The
# bubbles of the menu's background float across the greeting at times, so
# the line only has to match in one of a few captures.
greeting=220x40+290+158
to_menu() {
  local i
  game_window "$1"
  past_preloader "menu-$1"
  [ -f "$WORK/step-menu-greeting.rgb" ] || cp "$WORK/step-menu-$1.rgb" "$WORK/step-menu-greeting.rgb"
  cp "$WORK/step-menu-$1.rgb" "$WORK/now.rgb"
  for i in $(seq 1 100); do
    [ "$(differ "$WORK/step-menu-greeting.rgb" "$WORK/now.rgb" $greeting)" = 0 ] && return 0
    sleep 0.1
    shot "$WORK/now.rgb"
  done
  fail "$1: the menu does not greet Ann"
}

# The number of Profile elements in the profiles file (0 without one) in
# `players`, its text in profiles.txt.
players_saved() {
  rm -f "$WORK/profiles.txt"
  players=0
  [ -e "$profiles/profiles.xml" ] || return 0
  "$GAME/../tools/qscramble" "$profiles/profiles.xml" "$WORK/profiles.txt" || { fail "$1: cannot read the profiles"; return 0; }
  players=$(grep -o '<Profile[ />]' "$WORK/profiles.txt" | wc -l)
}

# Ann, made on a first start that a signal ended: what Quit saves, the
# signal saved.
make_ann() {
  start_game first
  game_window first
  first_player_ann
  ends_by TERM first
  [ -s "$profiles/profiles.xml" ] || fail "the signal did not save the new player"
}

# How to play as the menu's button opens it, kept as step-how-to-play-menu
# and closed again. The box that a new player's first game opens over the
# game must show the same title and Close button: the rest of it, the
# backdrop around it, is also what the game's own screen shows.
htp_title=240x46+280+6
htp_close=180x44+450+520
how_to_play_reference() {
  local since=$1
  click $(menu_button howtoplay)
  poll_picture 60000 100 "$pid" apart "$WORK/step-$since.rgb" ge 3000 "$htp_close" &&
    poll_picture 60000 50 "$pid" stable 1 "$htp_close" &&
    poll_picture 60000 50 "$pid" stable 1 "$htp_title" || fail "How to play did not open from the menu"
  keep how-to-play-menu
  click 540 543                        # Close
  in_menu changed "$since-again" how-to-play-menu
}
# Waits until the box shows How to play's title and Close button.
how_to_play_shown() {
  local region
  for region in "$htp_close" "$htp_title"; do
    poll_picture 60000 100 "$pid" apart "$WORK/step-how-to-play-menu.rgb" lt 1 "$region" ||
      { fail "How to play did not open over the first game"; break; }
  done
  keep how-to-play
}

# The game's own screen, known by its menu button at the bottom left as the
# first game showed it once How to play was closed (step-game-screen): a
# later start that brought no game back opens a new one with How to play
# over it, whose demo would take the shots and look the same after a
# restart.
game_button=120x36+30+538
game_shown() {
  poll_picture 60000 100 "$pid" apart "$WORK/step-game-screen.rgb" lt 1 "$game_button" ||
    fail "$1: not the game's screen"
}

PROGRAM=quorvel  # the name its line on stderr starts with
field=420x300+190+40
score=80x26+52+289
case $state in
  starting)
    for sig in TERM INT HUP; do
      start_game "$state-$sig"
      catches_signals
      ends_by "$sig" "$state-$sig"
    done
    ;;
  sound-box)
    DIALOG_UP=1
    # No sound device: the box comes before the window is shown.
    for sig in $ENDS; do
      EXTRA_ENV=SDL_AUDIODRIVER=no-such-device start_game "$state-$sig"
      box=$(await_titled "Viv Eruvez") || { fail "$sig: no box about the sound"; continue; }
      alert_drawn "$box" "$state-$sig"
      [ "$sig" = WINDOW ] || [ "$sig" = CONNECTION ] &&
        { wid=$(hidden_game_window) || { fail "$sig: no game window behind the box"; continue; }; }
      ends_by "$sig" "$state-$sig"
    done
    ;;
  preloader)
    for sig in TERM INT HUP; do
      start_game "$state-$sig"
      game_window "$state-$sig"
      ends_by "$sig" "$state-$sig"
    done
    ;;
  first-player)
    for sig in $ENDS; do
      start_game "$state-$sig"
      game_window "$state-$sig"
      hover 700 560                    # the pointer where a later start finds it
      settled "first-player-$sig" 3
      type_text "Ann"
      changed "typed-$sig" "first-player-$sig"
      # What an earlier round saved must not count for this one.
      rm -f "$profiles/profiles.xml"
      ends_by "$sig" "$state-$sig"
      players_saved "$sig"
      [ "$players" = 0 ] || fail "$sig: the end at the name box saved $players profile(s): $(tr -s '\n ' ' ' < "$WORK/profiles.txt")"
    done
    # What the ends saved reads back whole (a damaged file would be kept
    # beside it): the next start asks for the name again, on the screen the
    # first start showed, and the player made then is greeted by the start
    # after.
    start_game again
    game_window again
    hover 700 560
    settled asks-again 3
    apart=$(bytes_apart "$WORK/step-first-player-${ENDS%% *}.rgb" "$WORK/step-asks-again.rgb")
    [ "$apart" -lt 1500 ] || fail "the next start did not ask for the name: $apart bytes from the name box"
    first_player_ann
    ends_by TERM again
    players_saved again
    [ "$players" = 1 ] || fail "Ann made: $players profile(s) saved: $(tr -s '\n ' ' ' < "$WORK/profiles.txt")"
    start_game after
    to_menu after
    ends_by TERM after
    ;;
  menu | question)
    make_ann
    for sig in $ENDS; do
      start_game "$state-$sig"
      to_menu "$state-$sig"
      if [ "$state" = question ]; then
        key Escape
        in_menu changed "question-$sig" "menu-$state-$sig"
      fi
      ends_by "$sig" "$state-$sig"
    done
    start_game after
    to_menu after
    ends_by TERM after
    ;;
  game)
    make_ann
    for sig in $ENDS; do
      start_game "$state-$sig"
      to_menu "$state-$sig"
      menu=menu-$state-$sig
      if [ "$sig" = "${ENDS%% *}" ]; then
        how_to_play_reference "$menu"
        menu=$menu-again
      fi
      click $(menu_button solo)
      changed "solo-$sig" "$menu"
      # A new player's first game opens how to play over it; later ones ask
      # whether to continue, and Continue does.
      if [ "$sig" = "${ENDS%% *}" ]; then
        how_to_play_shown
        click 540 543                  # Close
        # The pressed button alone changes its region: the box is gone once
        # its title is too.
        for region in "$htp_close" "$htp_title"; do
          poll_picture 60000 100 "$pid" apart "$WORK/step-how-to-play-menu.rgb" ge 3000 "$region" ||
            { fail "Close left How to play over the first game"; break; }
        done
        stable "playing-$sig"
        cp "$WORK/step-playing-$sig.rgb" "$WORK/step-game-screen.rgb"
      else
        click 305 360                  # Continue
        changed "playing-$sig" "$(last_step)"
        game_shown "playing-$sig"
      fi
      shots=0
      for x in 303 400 497 355; do
        since=$(last_step)
        for try in 1 2 3; do
          click "$x" 320
          if differs_within 50 "$since"; then stable "shot-$sig-$x"; shots=$((shots + 1)); break; fi
        done
      done
      [ $shots -ge 2 ] || fail "$sig: only $shots of 4 aims shot"
      hover 400 580                    # the pointer away from the field
      settled "before-$sig" 1
      ends_by "$sig" "$state-$sig"

      start_game "continue-$sig"
      to_menu "continue-$sig"
      click $(menu_button solo)
      changed "continue-question-$sig" "menu-continue-$sig"
      click 305 360                    # Continue
      changed "continued-$sig" "continue-question-$sig"
      game_shown "continued-$sig"
      hover 400 580
      settled "continued-$sig" 1
      apart=$(differ "$WORK/step-before-$sig.rgb" "$WORK/step-continued-$sig.rgb" "$field")
      [ "$apart" -lt 3000 ] || fail "$sig: the field Continue brought back is $apart bytes from the one left"
      apart=$(differ "$WORK/step-before-$sig.rgb" "$WORK/step-continued-$sig.rgb" "$score")
      [ "$apart" -lt 600 ] || fail "$sig: the score Continue brought back is $apart bytes from the one left"
      ends_by TERM "continue-$sig"
    done
    ;;
  alert)
    DIALOG_UP=1
    make_ann
    record_boxes
    read_only "$profiles"
    before=$(cd "$profiles" && md5sum ./* | sort)
    # Root writes anywhere; the game runs without that power.
    [ "$(id -u)" = 0 ] && WRAP="$(command -v setpriv) --bounding-set -dac_override,-dac_read_search --"
    for sig in $ENDS; do
      start_game "$state-$sig"
      to_menu "$state-$sig"
      click $(menu_button options)
      box=$(await_titled Alert) || { fail "$sig: no Alert box"; continue; }
      alert_drawn "$box" "$state-$sig"
      ends_by "$sig" "$state-$sig"
    done
    writable "$profiles"
    [ "$(cd "$profiles" && md5sum ./* | sort)" = "$before" ] || fail "the files changed"
    ;;
  file-dialog)
    DIALOG_UP=1
    make_ann
    for sig in $ENDS; do
      start_game "$state-$sig"
      to_menu "$state-$sig"
      click $(menu_button players)
      in_menu changed "players-$sig" "menu-$state-$sig"
      click 622 319                    # New
      changed "new-player-$sig" "players-$sig"
      click 582 312                    # Own picture
      await_titled "Find your files" >/dev/null || { fail "$sig: no file dialog"; continue; }
      ends_by "$sig" "$state-$sig"
      [ -z "$(titled "Find your files")" ] || fail "$sig: the file dialog stayed"
    done
    ;;
  saver-box | saver)
    PROGRAM=zembra
    [ -x "$GAME/zembra" ] || { echo "SKIP: no zembra in $GAME"; exit 77; }
    mkdir -p "$WORK/stale" "$WORK/elsewhere" "$WORK/lone"
    # A copy of the saver with no game data anywhere, neither where app_path
    # points nor beside it, shows its Alert box.
    cp "$GAME/zembra" "$WORK/lone/"
    for sig in $ENDS; do
      for mode in /s /t; do
        [ "$state" = saver ] && [ "$mode" = /s ] && continue
        tag="$state-${mode#/}-$sig"
        if [ "$state" = saver-box ]; then
          write_key "$WORK/stale/" "$TRUE_BYTES"
          program=$WORK/lone/zembra
        else
          write_key "$GAME/" "$TRUE_BYTES"
          program=$GAME/zembra
        fi
        (cd "$WORK/elsewhere" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
          "$program" "$mode" 2>"$WORK/stderr-$tag") &
        pid=$!
        if [ "$state" = saver-box ]; then
          box=$(await_titled Alert) || { fail "$tag: no Alert box"; continue; }
          alert_drawn "$box" "$tag"
        else
          WINDOW_TITLE=Pellumar find_window || { fail "$tag: no saver window"; continue; }
          saver_scene_drawn
        fi
        ends_by "$sig" "$tag"
      done
    done
    ;;
  *)
    fail "no state $state"
    ;;
esac
session_end
