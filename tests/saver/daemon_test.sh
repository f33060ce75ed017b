#!/usr/bin/env bash
# The screensaver under the real XScreenSaver daemon, set up exactly as the
# README says: the daemon, with a home of its own whose ~/.xscreensaver
# lists zembra by the README's entry, is told to blank the screen
# (xscreensaver-command -activate); zembra must then draw its scene in the
# daemon's window, filling it, and end within a second of
# `xscreensaver-command -deactivate`. Then the command line of the daemon's
# settings preview (`zembra --root --window-id ID`) must draw the scene in
# window ID alone, the rest of the screen untouched, and end within a second
# of SIGTERM. The saver has been earned (the game's registry values, in the
# daemon's home, where zembra finds them by default).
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
# One program, always that one, shown at once; no fading, no locking.
{
  echo "mode:		one"
  echo "selected:	0"
  echo "fade:		False"
  echo "unfade:		False"
  echo "lock:		False"
  echo "splash:		False"
  echo "programs:	\\"
  echo "$entry"
  echo ""
} > "$home/.xscreensaver"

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
"${daemon_env[@]}" "${as_user[@]}" xscreensaver -no-splash -verbose > "$WORK/daemon.log" 2>&1 &
daemon_pid=$!
trap 'kill "$daemon_pid" 2>/dev/null; session_cleanup' EXIT
command_daemon() { "${daemon_env[@]}" xscreensaver-command "$@" >> "$WORK/command.log" 2>&1; }
for i in $(seq 1 300); do command_daemon -version && break; sleep 0.1; done
command_daemon -activate || fail "xscreensaver-command -activate failed"

# zembra, started by the daemon (it may change the switches' spelling).
zembra_pid() { ps -eo pid=,args= | awk -v p="$GAME/zembra" '$2 == p { print $1; exit }'; }
for i in $(seq 1 600); do
  pid=$(zembra_pid)
  [ -n "$pid" ] && break
  sleep 0.1
done
if [ -z "$pid" ]; then
  fail "the daemon never started zembra: $(grep -i 'zembra\|root' "$WORK/daemon.log" | tail -5)"
  session_end
fi
echo "daemon: $(ps -o args= -p "$pid")"
window=$(tr '\0' '\n' < "/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
[ -n "$window" ] || { fail "zembra has no XSCREENSAVER_WINDOW"; session_end; }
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

# The end: the daemon unblanks and ends zembra within a second. zembra's
# parent, the daemon's drawing process, ends at the same time, so nobody may
# collect zembra at once: a process that is only an exit status has ended.
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}
sent=$(date +%s%N)
command_daemon -deactivate || fail "xscreensaver-command -deactivate failed"
while running "$pid" && [ $(( ($(date +%s%N) - sent) / 1000000 )) -lt 3000 ]; do sleep 0.01; done
waited=$(( ($(date +%s%N) - sent) / 1000000 ))
echo "daemon: zembra ended $waited ms after -deactivate"
[ "$waited" -le 1000 ] || fail "zembra was still there $waited ms after -deactivate"
# zembra's stderr is the daemon's log: an X error there ended it with code 1.
grep -q "X Error of failed request" "$WORK/daemon.log" && fail "zembra ended on an X error: $(grep -A2 "X Error of failed request" "$WORK/daemon.log" | tr '\n' ' ')"
pid=
log=$home/.local/state/quorvel/zembra/Zembra.html
[ -s "$log" ] || fail "no log of zembra in $log"
[ -z "$(log_errors "$log")" ] || fail "the log has errors: $(log_errors "$log")"
command_daemon -exit
wait "$daemon_pid" 2>/dev/null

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
session_end
