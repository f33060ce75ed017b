#!/usr/bin/env bash
# The screensaver under the real XScreenSaver daemon, set up exactly as the
# README says: the daemon, with a home of its own whose ~/.xscreensaver
# lists zembra by the README's entry, is told to blank the screen
# (xscreensaver-command -activate); zembra must then draw its scene in the
# daemon's window, filling it, and end in time (end_in_time) once the
# daemon ends it on `xscreensaver-command -deactivate`. Then the command
# line of the daemon's settings preview (`zembra --root --window-id ID`)
# must draw the scene in window ID alone, the rest of the screen untouched,
# and end in time after SIGTERM. The saver has been earned (the game's registry values, in the
# daemon's home, where zembra finds them by default).
# Then the same before the game has earned the saver: the daemon's window
# and the preview stay black, zembra running until it is ended, so the
# daemon never reports it crashed (nor paints that on the screen, nor
# starts it again); the daemon's end and SIGTERM end it in time.
# Usage: daemon_test.sh <game folder with zembra> <work folder> <README.md>
set -uo pipefail
source "$(dirname "$0")/../app/game_session.sh"
source "$(dirname "$0")/saver_session.sh"
for tool in xscreensaver xscreensaver-command xlogo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
session_begin "$1" "$2"
[ -x "$GAME/zembra" ] || { echo "SKIP: no zembra in $GAME"; exit 77; }
readme=$3

home=$WORK/daemon-home
rm -rf "$home" "$WORK"/boxes*
mkdir -p "$home"
# The earned saver, in the registry stand-in's default place under the home.
QUORVEL_REGISTRY_DIR=$home/.config/quorvel write_key "$GAME/" "$TRUE_BYTES"

# The README's entry, with the path of this build in place of the example's.
entry=$(grep -F '"Quorvel"' "$readme" | grep -F 'zembra -root' | head -1)
[ -n "$entry" ] || { fail "the README has no XScreenSaver entry for zembra"; session_end; }
entry=${entry//\/home\/me\/quorvel\/build\/game\/zembra/$GAME/zembra}
case $entry in *"$GAME/zembra -root"*'\n\') ;; *) fail "the README's entry is not one line of programs: $entry"; session_end ;; esac
# The daemon's settings: one program, always that one, shown at once; no
# fading, no locking; the arguments are more resource lines.
write_settings() {
  {
    echo "mode:		one"
    echo "selected:	0"
    echo "fade:		False"
    echo "unfade:		False"
    echo "lock:		False"
    echo "splash:		False"
    printf '%s\n' "$@"
    echo "programs:	\\"
    echo "$entry"
    echo ""
  } > "$home/.xscreensaver"
}

# The daemon as a user starts it in a session: its home, nothing of the
# tests' own places, so zembra finds its settings and writes its log where
# it would for that user. XScreenSaver runs no program as root; a user
# namespace makes it (and zembra) another user while the files stay ours.
as_user=()
if [ "$(id -u)" = 0 ]; then
  unshare --user --map-user=65534 --map-group=65534 true 2>/dev/null ||
    { echo "SKIP: running as root without user namespaces: XScreenSaver runs no program as root"; exit 77; }
  as_user=(unshare --user --map-user=65534 --map-group=65534)
fi
daemon_env=(env -u XDG_STATE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u QUORVEL_REGISTRY_DIR -u QUORVEL_DATA_DIR
  -u QUORVEL_HEADLESS -u SDL_VIDEODRIVER HOME="$home" SDL_AUDIODRIVER=dummy)
command_daemon() { "${daemon_env[@]}" xscreensaver-command "$@" >> "$WORK/command.log" 2>&1; }
daemon_pid=
trap '[ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null; session_cleanup' EXIT

# Starts the daemon (its log in WORK/daemon.log) and has it blank the screen.
start_daemon() {
  "${daemon_env[@]}" "${as_user[@]}" xscreensaver -no-splash -verbose > "$WORK/daemon.log" 2>&1 &
  daemon_pid=$!
  for i in $(seq 1 300); do command_daemon -version && break; sleep 0.1; done
  command_daemon -activate || fail "xscreensaver-command -activate failed"
}

stop_daemon() {
  command_daemon -exit
  wait "$daemon_pid" 2>/dev/null
  daemon_pid=
}

# zembra, started by the daemon (it may change the switches' spelling), as
# pid; the id of the window it was given as window. False when the daemon
# has not started one within a minute.
zembra_pid() { ps -eo pid=,args= | awk -v p="$GAME/zembra" '$2 == p { print $1; exit }'; }
find_zembra() {
  for i in $(seq 1 600); do
    pid=$(zembra_pid)
    [ -n "$pid" ] && break
    sleep 0.1
  done
  if [ -z "$pid" ]; then
    fail "the daemon never started zembra: $(grep -i 'zembra\|root' "$WORK/daemon.log" | tail -5)"
    return 1
  fi
  echo "daemon: $(ps -o args= -p "$pid")"
  window=$(tr '\0' '\n' < "/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  [ -n "$window" ] || { fail "zembra has no XSCREENSAVER_WINDOW"; return 1; }
}

# The end: the daemon unblanks and ends zembra in time. zembra's
# parent, the daemon's drawing process, ends at the same time, so nobody may
# collect zembra at once: a process that is only an exit status has ended.
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}
deactivate_ends_zembra() {
  local sent
  sent=$(date +%s%N)
  command_daemon -deactivate || fail "xscreensaver-command -deactivate failed"
  # The daemon's graphics process ends zembra, and says so ("killing pid
  # N"). It notices the daemon's signal when its event loop next wakes: at
  # once as a rule, but now and then only at its next event or timer,
  # seconds later. How soon zembra ends is counted from there.
  while running "$pid" && ! grep -q "killing pid $pid " "$WORK/daemon.log" &&
    [ $(( ($(date +%s%N) - sent) / 1000000 )) -lt 15000 ]; do sleep 0.01; done
  end_clock_start "$pid"
  end_clock_wait running
  echo "$1: the daemon ended zembra $(( (end_sent - sent) / 1000000 )) ms after -deactivate;" \
    "it was gone $(end_took) later"
  grep -q "killing pid $pid " "$WORK/daemon.log" || ! running "$pid" ||
    fail "$1: the daemon did not end zembra within 15 s of -deactivate"
  end_in_time || fail "$1: zembra was still there $(end_took) after the daemon ended it"
  # zembra's stderr is the daemon's log: an X error there ended it with code 1.
  grep -q "X Error of failed request" "$WORK/daemon.log" &&
    fail "$1: zembra ended on an X error: $(grep -A2 "X Error of failed request" "$WORK/daemon.log" | tr '\n' ' ')"
  pid=
}

write_settings
start_daemon
find_zembra || session_end
read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
echo "daemon: the window $window is ${width}x$height"
[ "$width" = 1024 ] && [ "$height" = 768 ] || fail "the daemon's window $window does not cover the screen"
# The scene in the daemon's window, filling it, and so on the screen.
if sees_scene daemon "$window" 1024x768+0+0; then
  fills_window daemon "$window"
  xwd -root -silent | convert xwd:- "$WORK/step-daemon-screen.png"
  [ "$(convert "$WORK/step-daemon-screen.png" -format '%k' info:)" -gt 1000 ] ||
    fail "the screen does not show the scene"
fi
deactivate_ends_zembra daemon
log=$home/.local/state/quorvel/zembra/Zembra.html
[ -s "$log" ] || fail "no log of zembra in $log"
[ -z "$(log_errors "$log")" ] || fail "the log has errors: $(log_errors "$log")"
stop_daemon

# --- The settings' preview --------------------------------------------------
# The preview area is another program's window; the settings program starts
# the daemon's entry with the window added, and names it in the variable too.
QUORVEL_REGISTRY_DIR=$home/.config/quorvel
export QUORVEL_REGISTRY_DIR
other_window settings 400x300+100+80 || { fail "no window for the settings preview"; session_end; }
xwd -root -silent | convert xwd:- "$WORK/before-preview.png"
start_saver "$WORK" XSCREENSAVER_WINDOW="$(printf '0x%X' "$other")" -- --root --window-id "$(printf '0x%X' "$other")"
if sees_scene settings-preview "$other" 400x300+0+0; then
  fills_window settings-preview "$other"
  # Only inside the window: the screen around it is as it was.
  xwd -root -silent | convert xwd:- "$WORK/step-settings-screen.png"
  read -r left top < <(xwininfo -id "$other" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }')
  for image in before-preview step-settings-screen; do
    convert "$WORK/$image.png" -fill black -draw "rectangle $left,$top $(( left + 399 )),$(( top + 299 ))" \
      "$WORK/$image-around.png"
  done
  [ "$(compare -metric AE "$WORK/before-preview-around.png" "$WORK/step-settings-screen-around.png" null: 2>&1)" = 0 ] ||
    fail "the preview drew outside its window"
  ends_on_sigterm settings-preview
  window_kept "$other" settings-preview
fi
end_other
no_boxes settings-preview

# --- Not earned ----------------------------------------------------------------
# Before the game has earned the saver zembra has nothing to show: it keeps
# the daemon's window black and runs until the daemon ends it. A program
# that ended by itself the daemon would report as crashed ("exited
# abnormally" in its log, "... crashed with status 0" on the screen) and
# start again at its next cycle (a minute by default). With a cycle of 5 s
# the daemon ends its program and starts it again every 5 s: two cycles
# with a black screen throughout and nothing crashed stand for any number.
QUORVEL_REGISTRY_DIR=$home/.config/quorvel write_key "$GAME/" ""
write_settings "cycle:		0:00:05"
rm -rf "$home/.local/state/quorvel"
start_daemon
launches() { grep -cF "forked \"$GAME/zembra" "$WORK/daemon.log"; }
# The daemon's lines about a program that ended by itself: "crashed", or
# "exited abnormally" of a pid it had not ended ("killing pid N") itself.
# (When the daemon ends a program that then exits with code 0, it notes
# that too, as "exited abnormally with status 0", and says no more.)
ended_by_itself() {
  awk '/killing pid [0-9]+/ { for (i = 1; i < NF; i++) if ($i == "pid") killed[$(i + 1)] = 1 }
       /crashed/ { print; next }
       /exited abnormally/ { for (i = 1; i < NF; i++) if ($i == "pid" && !($(i + 1) in killed)) print }' "$WORK/daemon.log"
}
if find_zembra; then
  deadline=$((SECONDS + 60))
  while [ "$(launches)" -lt 3 ] && [ $SECONDS -lt $deadline ]; do
    xwd -root -silent | convert xwd:- "$WORK/step-unearned-screen.png"
    [ "$(convert "$WORK/step-unearned-screen.png" -format '%[fx:maxima]' info:)" = 0 ] ||
      { fail "not earned: the screen is not black (step-unearned-screen.png)"; break; }
    sleep 0.2
  done
  echo "not earned: the daemon started zembra $(launches) times"
  [ "$(launches)" -ge 3 ] || fail "not earned: the daemon did not cycle twice in a minute"
  crashes=$(ended_by_itself)
  [ -z "$crashes" ] || fail "not earned: the daemon took zembra for crashed: $crashes"
  # The newest zembra, just started, is ended by -deactivate.
  pid=$(grep -F "forked \"$GAME/zembra" "$WORK/daemon.log" | tail -1 | sed -n 's/.* in pid \([0-9]*\) .*/\1/p')
  running "$pid" || fail "not earned: the newest zembra ($pid) is not running"
  deactivate_ends_zembra not-earned
fi
log=$home/.local/state/quorvel/zembra/Zembra.html
[ -z "$(log_errors "$log")" ] || fail "not earned: the log has errors: $(log_errors "$log")"
stop_daemon

# The settings' preview before the saver is earned: the window turns black
# (from xlogo's white and its logo) and stays so until SIGTERM ends zembra.
other_window unearned-preview 400x300+100+80 || { fail "no window for the unearned preview"; session_end; }
start_saver "$WORK" XSCREENSAVER_WINDOW="$(printf '0x%X' "$other")" -- --root --window-id "$(printf '0x%X' "$other")"
for i in $(seq 1 300); do
  capture "$other" "$WORK/step-unearned-preview.png" &&
    [ "$(convert "$WORK/step-unearned-preview.png" -format '%[fx:maxima]' info:)" = 0 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ "$(convert "$WORK/step-unearned-preview.png" -format '%[fx:maxima]' info: 2>/dev/null)" = 0 ] ||
  fail "not earned: the preview window never turned black (step-unearned-preview.png)"
if kill -0 "$pid" 2>/dev/null; then
  ends_on_sigterm unearned-preview
else
  fail "not earned: the preview's zembra ended by itself: $(cat "$WORK/stderr")"
  pid=
fi
window_kept "$other" unearned-preview
end_other
no_boxes unearned-preview
session_end
