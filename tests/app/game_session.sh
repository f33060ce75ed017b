# Sourced by the whole-program tests: plays the real program on a virtual X
# display of its own, the way a person would, and judges screenshots.
#
#   source game_session.sh
#   session_begin <game folder> <work folder>   # exits 77 when a tool is missing
#   game_start                                  # ./quorvel in PLAY_DIR
#   stable menu; click 400 278; changed solo menu
#   quit_by_esc 1                               # Esc, then yes to the question
#   session_end                                 # prints FAIL lines, sets the exit code
#
# Every wait polls until two screenshots in a row agree (never a fixed
# sleep). Coordinates are those of the 800x600 picture, wherever and however
# large the window shows it; screenshots are kept as <work>/step-<name>.png
# for a person to look at. The virtual screen is SCREEN_SIZE (default
# 1024x768). With SESSION_MONITORS ("1366x768 2560x1440": the primary
# first, the others to its right) the display is an Xorg of the test's own
# with those monitors instead, which SDL counts as displays
# (dummy_monitors.sh), and SCREEN_SIZE is the whole screen they make.
# Windows are looked for every FIND_POLL seconds (default 0.1).

session_tools="xdotool xwd xprop xwininfo convert cmp"

session_begin() {
  local tool
  [ -n "${SESSION_MONITORS:-}" ] || session_tools="Xvfb $session_tools"
  for tool in $session_tools; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/setup installs it)"
      exit 77
    fi
  done
  GAME=$(cd "$1" && pwd)
  [ -s "$GAME/800x600/Interface/common_skin/bmst.bin" ] || { echo "SKIP: no data set in $GAME"; exit 77; }
  # The build's capture tool; an installation's session names it.
  QGRAB=${QGRAB:-$GAME/../tools/qgrab}
  [ -x "$QGRAB" ] || { echo "FAIL: no qgrab at $QGRAB (it is built with the tools)"; exit 1; }
  if [ -n "${SESSION_MONITORS:-}" ]; then
    source "$(dirname "${BASH_SOURCE[0]}")/dummy_monitors.sh"
    monitors_tools || exit 77
  fi
  mkdir -p "$2"
  WORK=$(cd "$2" && pwd)
  rm -rf "$WORK"/*.png "$WORK"/*.rgb "$WORK"/*.xwd "$WORK/appdata" "$WORK/registry" "$WORK/state" "$WORK/result" \
    "$WORK"/exit-*
  # Logs of a program started outside the game folder go to the state folder.
  export GAME WORK QUORVEL_DATA_DIR="$WORK/appdata" QUORVEL_REGISTRY_DIR="$WORK/registry" XDG_STATE_HOME="$WORK/state"
  # Leaks are checked by the unit tests; the X libraries that SDL loads leave
  # blocks behind at exit that no suppression can name.
  export ASAN_OPTIONS=detect_leaks=0
  no_session_bus
  session_display || { echo "FAIL: no virtual display could be started"; exit 1; }
  trap session_cleanup EXIT
  play_folder
}

# The programs run with no session bus. Without one named, the desktop bus
# library that SDL asks would start one where dbus-launch is installed, and
# that bus writes HOME/.dbus and outlives the test; a bus the machine's user
# has is no test's business either. The address names a socket that cannot
# exist (below a file), so every attempt fails at once, without a wait.
no_session_bus() { export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus; }

# The folder the programs start in (PLAY_DIR): links to what the game
# folder holds, but its log. The game works in the folder it starts in when
# that holds a data set, and logs there only when that is its own folder:
# started here it logs to GAME_LOG, in the test's own state folder.
# Whole-program tests run side by side, and a game started in the game
# folder empties the log there, which another test may be reading; that
# log must stay as the session found it (session_end).
play_folder() {
  local entry
  PLAY_DIR=$WORK/play
  rm -rf "$PLAY_DIR"
  mkdir -p "$PLAY_DIR"
  for entry in "$GAME"/*; do
    [ "${entry##*/}" = Zembra.html ] || ln -s "$entry" "$PLAY_DIR/"
  done
  GAME_LOG=$XDG_STATE_HOME/quorvel/Zembra.html
  shared_log=$GAME/Zembra.html
  shared_log_was=$(shared_log_state)
}
shared_log_state() { stat -c '%i %s %.9Y' "$shared_log" 2>/dev/null; }

# Xvfb picks a free display number itself (-displayfd), so tests and other
# X servers started at the same moment never race for one. Without -noreset
# the server resets when its last client leaves (the readiness probe below),
# and a program connecting during that reset is turned away.
# SESSION_MONITORS asks for Xorg's display instead.
session_display() {
  local numberfile="$WORK/display"
  [ -z "${SESSION_MONITORS:-}" ] || { monitors_display; return; }
  rm -f "$numberfile"
  Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE:-1024x768}x24" -nolisten tcp -noreset 3>"$numberfile" 2>"$WORK/xvfb.log" &
  xvfb_pid=$!
  await_display "$xvfb_pid" "$numberfile"
}

# Waits until the X server PID has written its display's number into FILE
# and takes connections, and names it in DISPLAY; fails when the server
# ends first or 30 s pass.
await_display() {
  local server=$1 numberfile=$2 i
  for i in $(seq 1 600); do
    if [ -s "$numberfile" ]; then
      export DISPLAY=":$(head -1 "$numberfile")"
      xdotool getmouselocation >/dev/null 2>&1 && return 0
    fi
    kill -0 "$server" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# Starts a window manager (openbox) on the session's display and returns
# once it really manages the screen: its check window is named on the root
# window and exists. A program started earlier would see the manager take
# over the screen under it (a full-screen saver then loses the focus and
# ends). Exits 77 when openbox is missing.
start_window_manager() {
  command -v openbox >/dev/null || { echo "SKIP: openbox is not installed (scripts/setup installs it)"; exit 77; }
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  local i check
  for i in $(seq 1 600); do
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$')
    [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME >/dev/null 2>&1 && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "the window manager never managed the screen"
  session_end
}

session_cleanup() {
  # A message box of the program is a child process of its own.
  [ -n "${pid:-}" ] && kill -KILL $(pgrep -P "$pid") "$pid" 2>/dev/null
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  local folder
  for folder in "${read_only_folders[@]}"; do writable "$folder"; done
  return 0
}

# read_only FOLDER makes FOLDER read-only (for the game, which runs without
# root's power over permissions: GAME_WRAP); writable FOLDER undoes it. A
# folder still read-only when the test ends, however it ends, is made
# writable again, so that the next run can clear its work folder.
read_only_folders=()
read_only() {
  chmod 555 "$1"
  read_only_folders+=("$1")
}
writable() {
  chattr -i "$1" 2>/dev/null
  chmod 755 "$1" 2>/dev/null
  return 0
}

# Prints what failed and ends the script: 0 when nothing did.
session_end() {
  [ -z "${shared_log:-}" ] || [ "$(shared_log_state)" = "$shared_log_was" ] ||
    fail "a program wrote the game folder's log $shared_log: start it in PLAY_DIR"
  if [ -f "$WORK/result" ]; then
    cat "$WORK/result"
    exit 1
  fi
  exit 0
}

fail() { echo "FAIL: $*" | tee -a "$WORK/result"; }

# Lets the game play in a copy of the game folder (links to its files, but
# its log, as in play_folder) whose lobby is the movie FILE instead of the
# one the game ships: a lobby of the test's own that answers what the test
# needs.
use_lobby() {
  local copy="$WORK/game"
  rm -rf "$copy"
  cp -rs "$GAME/." "$copy" || return 1
  rm -f "$copy/Zembra.html" "$copy/800x600/ZembraMultiplayer.swf"
  cp "$1" "$copy/800x600/ZembraMultiplayer.swf" || return 1
  PLAY_DIR=$copy
}

# Starts the program (default ./quorvel, arguments follow) in PLAY_DIR
# (play_folder's, or the one use_lobby made) and finds its window; a window
# title other than "Quorvel" goes in WINDOW_TITLE. GAME_WRAP (words, may be
# empty) comes between the environment and the program: more variables
# (PATH=...) and a command, by its full path, that runs the program.
game_start() {
  local program=${1:-./quorvel}
  [ $# -gt 0 ] && shift
  # shellcheck disable=SC2086
  (cd "$PLAY_DIR" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ${GAME_WRAP:-} \
    "$program" "$@") &
  pid=$!
  find_window || { fail "no window titled ${WINDOW_TITLE:-Quorvel}"; return 1; }
}

# Starts the screensaver ("zembra /s", or the switch given second) in
# FOLDER, as a desktop starts it from anywhere, and finds its window.
saver_start() {
  (cd "$1" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GAME/zembra" "${2:-/s}") &
  pid=$!
  WINDOW_TITLE=Pellumar find_window || { fail "no saver window"; session_end; }
}

# Waits until the saver's scene is drawn (start-up takes a while) and keeps
# it as step-scene.png. Its bubbles keep moving, so it never stands still;
# the capture is kept as it is.
saver_scene_drawn() {
  local i
  for i in $(seq 1 600); do
    if shot "$WORK/now.rgb" &&
       [ "$(convert -size 800x600 -depth 8 "rgb:$WORK/now.rgb" -format '%k' info:)" -gt 1000 ]; then
      keep scene
      return 0
    fi
    sleep "${FIND_POLL:-0.1}"
  done
  fail "the scene was never drawn"
  keep scene
}

# The visible window and where the 800x600 picture stands in it.
find_window() {
  local last="" geometry i
  for i in $(seq 1 600); do
    wid=$(xdotool search --onlyvisible --name "^${WINDOW_TITLE:-Quorvel}\$" 2>/dev/null | head -1)
    if [ -n "$wid" ]; then
      geometry=$(xdotool getwindowgeometry "$wid" 2>/dev/null | grep -o "[0-9]*x[0-9]*$")
      if [ -n "$geometry" ] && [ "$geometry" = "$last" ]; then
        picture_offset "$geometry"
        return 0
      fi
      last=$geometry
    fi
    program_gone && return 1
    sleep "${FIND_POLL:-0.1}"
  done
  return 1
}

# Where the 800x600 picture stands in a window of WxH: the largest size of
# its aspect that fits, centred, as the program fits it (ox, oy, pw, ph).
# The windowed game's SDL window is the client area alone (800x600), so 1:1;
# full screen scales it to the screen. A profile switches between the two,
# so every capture measures the window again.
picture_offset() {
  local w=${1%x*} h=${1#*x}
  if [ $((w * 600)) -le $((h * 800)) ]; then
    pw=$w ph=$(( (w * 1200 + 800) / 1600 ))
  else
    ph=$h pw=$(( (h * 1600 + 600) / 1200 ))
  fi
  ox=$(( (w - pw) / 2 )) oy=$(( (h - ph) / 2 ))
}

# A capture of the 800x600 picture as raw RGB bytes (cheap to compare); a
# scaled picture is read back at the middle of each pixel's block, where it
# shows that pixel unblended. The build's qgrab reads the display through
# shared memory, cheap enough for a 4K screen.
shot() {
  local size
  size=$("$QGRAB" picture "$wid" "$1" 2>/dev/null) || { find_window; return 1; }
  picture_offset "$size"
}

# Polls the window through qgrab, in one process, until a condition holds:
# poll_picture LIMIT_MS PERIOD_MS PID CONDITION... (tools/qgrab.cpp, "wait";
# PID 0 for none). The last capture is now.rgb. Returns qgrab's code: 0 the
# condition held, 3 the program PID ended, 4 the limit passed first. A
# window that cannot be read is looked for again and polled until the limit.
# A shell loop of captures and comparisons took most of a small machine's
# processor, starving the program it watched.
poll_picture() {
  local limit=$1 period=$2 watched=$3 started size code left
  shift 3
  started=${EPOCHREALTIME/./}
  left=$limit
  while :; do
    size=$("$QGRAB" wait "$wid" "$watched" "$left" "$period" "$WORK/now.rgb" "$@" 2>/dev/null)
    code=$?
    [ -n "$size" ] && picture_offset "$size"
    [ "$code" = 1 ] || return "$code"
    find_window || { [ "$watched" != 0 ] && program_gone && return 3; }
    left=$(( limit - (${EPOCHREALTIME/./} - started) / 1000 ))
    [ "$left" -gt 0 ] || return 4
    sleep 0.1
  done
}

# Colour bytes that differ between two captures or screenshots (optionally
# inside a rectangle WxH+X+Y of both). qgrab compares captures in a few
# milliseconds, where cmp or convert took tens.
bytes_apart() {
  local crop=${3:+-crop $3 +repage}
  if [ "${1%.rgb}" != "$1" ] && [ "${2%.rgb}" != "$2" ]; then
    "$QGRAB" apart "$1" "$2" ${3:+"$3"}
    return
  fi
  cmp -l <(as_rgb "$1" $crop) <(as_rgb "$2" $crop) 2>/dev/null | wc -l
}
as_rgb() {
  local file=$1
  shift
  case $file in
    *.rgb) convert -size 800x600 -depth 8 "rgb:$file" "$@" rgb:- 2>/dev/null ;;
    *) convert "$file" "$@" -depth 8 rgb:- 2>/dev/null ;;
  esac
}
same() { [ "$(bytes_apart "$1" "$2")" = 0 ]; }
differ() { bytes_apart "$1" "$2" "$3"; }

# Keeps the capture now.rgb as step-<name>.png (and .rgb for comparisons).
keep() {
  cp "$WORK/now.rgb" "$WORK/step-$1.rgb"
  "$QGRAB" png "$WORK/now.rgb" "$WORK/step-$1.png"
  if [ -n "${MENU_SCREEN:-}" ]; then : > "$WORK/step-$1.menu"; else rm -f "$WORK/step-$1.menu"; fi
}

# Whether the program started as $pid has ended. A program that ended and
# was not yet waited for is a zombie, which kill -0 still finds.
program_gone() {
  [ -n "${pid:-}" ] || return 1
  local state=""
  { read -r _ _ state _ < "/proc/$pid/stat"; } 2>/dev/null
  [ -z "$state" ] || [ "$state" = Z ]
}

# The clock of an end, a guard against stalls: end_clock_start PID just
# before the end is asked for; end_clock_wait [STILL_RUNNING] then polls
# until STILL_RUNNING PID (default: kill -0) fails or END_GIVE_UP_MS pass,
# and end_in_time says whether the end came within END_OWN_LIMIT_MS of the
# program's own time. The real ends take 0.1-0.4 s on a quiet machine; one
# that takes seconds of its own has stalled (a sleep, a timeout, a lost
# round trip) and fails on any machine. How fast an end is, finer than that,
# needs a quiet machine to measure and is no business of these tests.
# end_wall is the milliseconds from the start until the end was seen,
# end_own those until it was last seen running, less what a busy machine
# took from the end itself: the time the end stood ready to run while the
# processors ran other work, counted once and never more than the wall time.
# That is the main thread's wait in the run queue (/proc/PID/task/PID/
# schedstat), and, while the main thread waits for processes it started,
# the wait of the one it names in its wait (a dialog's process) and of
# those that are dying (a fatal signal pending, or exiting): a process the
# program ended must run to end, and the program's end waits for it. The
# waits of the program's other threads, of the other processes it started
# and of the X server are not forgiven: they overlap the main thread's and
# each other's, and added up they forgave a stall of seconds on a loaded
# machine. A real end that waits on such a starved process stays far
# inside the limit. The poll starts no process, so it looks often even on
# a busy machine.
END_OWN_LIMIT_MS=2000
END_GIVE_UP_MS=10000
# Where the clock reads the tasks (its own test gives it made-up ones).
END_PROC=${END_PROC:-/proc}
end_clock_start() {
  end_pid=$1
  [ -n "${end_sleep_fd:-}" ] || exec {end_sleep_fd}<> <(:)
  end_sent=${EPOCHREALTIME//[!0-9]/}000
  end_seen_at=$end_sent end_forgiven=0 end_gave_up=0
  end_task_queued=() end_task_counters=() end_task_since=() end_main_blocked=()
  end_last_sample=$end_sent
  end_main_state=""
  end_clock_sample "$end_sent"
  # The main thread's wait before the end, which is never forgiven.
  end_queued_from=${end_task_queued[$END_PROC/$end_pid/task/$end_pid]:-0}
}
declare -A end_task_queued end_task_counters end_task_since end_main_blocked

# Reads the task at /proc path TASK: task_state, task_flags and its
# run-queue wait so far in ns (task_queued). The kernel adds a wait to
# schedstat only once the task runs again: a task ready to run whose
# counters stood still since an earlier sample has waited since then, and
# that is counted at once. Returns 1 when the task is gone.
end_task_read() {
  local task=$1 now=$2 line run wait fields
  { read -r line < "$task/stat" && read -r run wait _ < "$task/schedstat"; } 2>/dev/null || return 1
  fields=(${line##*) })
  task_state=${fields[0]:-} task_flags=${fields[6]:-0}
  task_queued=$wait
  if [ "${end_task_counters[$task]:-}" = "$run $wait" ] && [ "$task_state" = R ]; then
    task_queued=$(( wait + now - ${end_task_since[$task]} ))
  else
    end_task_counters[$task]="$run $wait"
    end_task_since[$task]=$now
  fi
}
# Whether the process at /proc path TASK is ending: exiting (PF_EXITING),
# or a fatal signal is pending (the kernel then adds SIGKILL to its own).
end_task_dying() {
  local key value
  (( task_flags & 0x4 )) && return 0
  while read -r key value; do
    case $key in SigPnd: | ShdPnd:) (( 16#$value & 1 << 8 )) && return 0 ;; esac
  done < "$1/status" 2>/dev/null
  return 1
}
# Whether the main thread at /proc path MAIN waits for a process it
# started (end_waiting 1), and which one it names (waitpid, waitid) in
# end_waited, or 0: a wait for any child names none.
end_waited_child() {
  local wchan="" call=() arg
  end_waiting=0 end_waited=0
  { read -r wchan < "$1/wchan"; } 2>/dev/null
  end_wchan=$wchan
  [ "$wchan" = do_wait ] || return 0
  end_waiting=1
  { read -r -a call < "$1/syscall"; } 2>/dev/null
  for arg in "${call[@]:1:2}"; do
    [ "${arg#0x}" != "$arg" ] && (( arg > 1 && arg < 1 << 22 )) && { end_waited=$((arg)); return 0; }
  done
  return 0
}
# What the task's wait since the last sample adds (ns); its wait never
# counts twice, nor goes back.
end_task_added() {
  local task=$1 was=${end_task_queued[$1]:-}
  [ -n "$was" ] || was=$task_queued
  (( task_queued > was )) || task_queued=$was
  end_task_queued[$task]=$task_queued
  task_added=$(( task_queued - was ))
}
# One sample at NOW (ns): adds to end_forgiven what a busy machine took from
# the end since the last one.
end_clock_sample() {
  local now=$1 main=$END_PROC/$end_pid/task/$end_pid main_added=0 child_added=0 blocked=0 task children child
  local span=$(( now - end_last_sample )) wchan
  if end_task_read "$main" "$now"; then
    end_task_added "$main"
    main_added=$task_added
    [ "$task_state" = R ] && [ "$end_main_state" = R ] || blocked=1
    end_main_state=$task_state
  fi
  [ "$blocked" = 1 ] && end_waited_child "$main"
  # Where the main thread was blocked, for end_where.
  wchan=${end_wchan:-0}
  if [ "$blocked" = 1 ] && [ "$end_main_state" != R ] && [ "$wchan" != 0 ]; then
    end_main_blocked[$wchan]=$(( ${end_main_blocked[$wchan]:-0} + span ))
  fi
  if [ "$blocked" = 1 ] && [ "$end_waiting" = 1 ]; then
    for task in "$END_PROC/$end_pid"/task/*; do
      children=""
      { read -r children < "$task/children"; } 2>/dev/null
      for child in $children; do
        end_task_read "$END_PROC/$child" "$now" || continue
        [ "$child" = "$end_waited" ] || end_task_dying "$END_PROC/$child" || continue
        end_task_added "$END_PROC/$child"
        (( task_added > child_added )) && child_added=$task_added
      done
    done
  fi
  local added=$(( main_added + child_added ))
  (( added < span )) || added=$span
  end_forgiven=$(( end_forgiven + added ))
  end_last_sample=$now
}
end_clock_wait() {
  local running=${1:-kill -0} now
  for (( ; ; )); do
    now=${EPOCHREALTIME//[!0-9]/}000
    $running "$end_pid" 2>/dev/null || break
    end_clock_sample "$now"
    end_seen_at=$now
    if [ $(( (now - end_sent) / 1000000 )) -ge "$END_GIVE_UP_MS" ]; then end_gave_up=1; break; fi
    read -r -t 0.01 -u "$end_sleep_fd" _
  done
  end_wall=$(( (${EPOCHREALTIME//[!0-9]/}000 - end_sent) / 1000000 ))
  end_seen=$(( (end_seen_at - end_sent) / 1000000 ))
  local queued=$(( end_forgiven / 1000000 ))
  [ "$queued" -le "$end_seen" ] || queued=$end_seen
  end_own=$(( end_seen - queued ))
}
# Whether the end came, within END_OWN_LIMIT_MS of the program's own time.
end_in_time() { [ "$end_gave_up" = 0 ] && [ "$end_own" -le "$END_OWN_LIMIT_MS" ]; }
# "in time" or "too slow", as end_in_time judges the last end.
end_verdict() { if end_in_time; then echo "in time"; else echo "too slow"; fi; }
# "N ms", and when it was last seen running and how much of that it waited
# for a busy processor, when it did.
end_took() {
  local queued=$(( end_seen - end_own ))
  if [ "$end_gave_up" = 1 ]; then
    echo "$end_wall ms (still running when the test gave up)"
  elif [ "$queued" -gt 0 ]; then
    echo "$end_wall ms (still running at $end_seen ms, $queued ms of them waiting for a busy processor)"
  else echo "$end_wall ms"; fi
}

# Where the main thread stood blocked during the last end, as the kernel
# names its waits, the longest first: "do_wait 900 ms, futex_do_wait 300 ms"
# (a wait for a child process, for a lock or another thread).
end_where() {
  local wchan
  for wchan in "${!end_main_blocked[@]}"; do
    echo "$(( end_main_blocked[$wchan] / 1000000 )) $wchan"
  done | sort -rn | awk '$1 > 0 { printf "%s%s %d ms", n++ ? ", " : "", $2, $1 } END { print "" }'
}

# Polls the command given every 0.1 s until it succeeds or SECONDS have
# passed: within SECONDS COMMAND... (on a busy machine one try may take
# most of a second: the limit is time, not tries).
within() {
  local until=$(( ${EPOCHREALTIME/./} + $1 * 1000000 ))
  shift
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# Waits until two captures in a row agree, then keeps it as step-<name>.png.
# Captures that differ in fewer than STABLE_TOLERANCE colour bytes (default
# 1500: a blinking caret or a stray sparkle, never a shot or a new screen)
# agree.
stable() {
  local name=$1
  poll_picture 60000 50 "${pid:-0}" stable "${STABLE_TOLERANCE:-1500}"
  case $? in
    0) keep "$name" ;;
    3) fail "the program ended before $name"; return 1 ;;
    *) fail "the picture never settled at $name"; keep "$name" ;;
  esac
}

# Waits until the picture differs from step-<since>.png, then settles. A
# menu screen (`in_menu changed`) comes after a moment of the background
# alone, which a loaded machine draws long enough to look settled by the
# menu's loose measure: it is kept once it has rested a second.
changed() {
  differs_within 600 "$2"
  if [ -n "${MENU_SCREEN:-}" ]; then settled "$1" 1; else stable "$1"; fi
}

# Whether the picture comes to differ from step-SINCE within TENTHS tenths
# of a second. A menu screen's floating bubbles alone take it tens of
# thousands of bytes from an earlier capture of it, so a step kept as a menu
# screen is left only by a change beyond the menu's measure: a starved game
# may show the menu unchanged for long enough to look settled.
differs_within() {
  local tenths=$1 since=$2 least=${STABLE_TOLERANCE:-1500}
  [ -e "$WORK/step-$since.menu" ] && least=$MENU_TOLERANCE
  poll_picture $((tenths * 100)) 100 "${pid:-0}" apart "$WORK/step-$since.rgb" ge "$least"
}

# Whether the rectangle REGION (WxH+X+Y) of the picture comes, within a
# minute, to be a number of colour bytes apart from step-SINCE that passes
# the test OP BYTES (-ge or -lt, as in [ apart OP BYTES ]).
region_comes() {
  local since=$1 region=$2 op=$3 bytes=$4
  poll_picture 60000 100 0 apart "$WORK/step-$since.rgb" "${op#-}" "$bytes" "$region"
}
# The region comes to differ in at least LEAST bytes: region_changes SINCE REGION LEAST.
region_changes() { region_comes "$1" "$2" -ge "$3"; }
# The region comes back to what step-SINCE showed, fewer than MOST bytes
# apart: region_returns SINCE REGION MOST.
region_returns() { region_comes "$1" "$2" -lt "$3"; }

# The name of the newest screenshot, for "changed NAME $(last_step)".
last_step() { ls -t "$WORK"/step-*.png | head -1 | sed "s/.*step-//; s/\.png$//"; }

# Where the main menu's buttons take a click: "x y", on their pictures.
menu_button() {
  case $1 in
    solo) echo 400 243 ;;
    duel) echo 400 303 ;;
    howtoplay) echo 400 363 ;;
    top10) echo 400 423 ;;
    options) echo 400 483 ;;
    players) echo 260 549 ;;
    chat) echo 400 549 ;;
    quit) echo 540 549 ;;
    edit) echo 670 197 ;;
    *) fail "no menu button $1"; echo 0 0 ;;
  esac
}

# The window position of a picture position: the middle of its pixel's
# block (shown by `on_window X Y`).
on_window() { echo $(( ox + (2 * $1 + 1) * pw / 1600 )) $(( oy + (2 * $2 + 1) * ph / 1200 )); }
click() { xdotool mousemove --window "$wid" $(on_window "$1" "$2") click 1; }

# Moves the pointer to X Y of the picture and waits until the game draws its
# own pointer there: the small square below and right of the point changes.
# A starved game shows the pointer where it was for a while, and a capture
# that settles meanwhile shows what the next click then changes. A pointer
# already standing there is drawn there. move_pointer moves it alone, for a
# window that draws no pointer (the saver).
hover() {
  local square="12x16+$1+$2" code
  pointer_over "$1" "$2" && return 0
  # A picture of an earlier hover must not stand for this one.
  rm -f "$WORK/before-hover.rgb"
  shot "$WORK/before-hover.rgb" || cp "$WORK/now.rgb" "$WORK/before-hover.rgb" 2>/dev/null ||
    { fail "no picture of the window before moving the pointer to $1 $2"; return 1; }
  move_pointer "$1" "$2"
  poll_picture 60000 50 "${pid:-0}" apart "$WORK/before-hover.rgb" ge 3 "$square"
  code=$?
  [ "$code" = 0 ] || [ "$code" = 3 ] || fail "the game never drew its pointer at $1 $2"
}
move_pointer() { xdotool mousemove --window "$wid" $(on_window "$1" "$2"); }
# Whether the pointer stands at X Y of the picture. The window's own corner
# is xwininfo's: xdotool's getwindowgeometry adds the offset of a window
# manager's frame to it once more, where mousemove --window does not.
pointer_over() {
  local X= Y= SCREEN WINDOW at corner
  at=$(on_window "$1" "$2")
  corner=$(xwininfo -id "$wid" 2>/dev/null |
    awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { if (x != "") print x, y }')
  [ -n "$corner" ] || return 1           # the window has gone
  # A failed query leaves X empty (eval of no text succeeds).
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  [ -n "$X" ] && [ "$((X - ${corner% *})) $((Y - ${corner#* }))" = "$at" ]
}
key() { xdotool windowfocus "$wid" 2>/dev/null; xdotool key "$@"; }
type_text() { xdotool windowfocus "$wid" 2>/dev/null; xdotool type --delay 15 "$1"; }

# Waits for the program to end by itself and keeps its exit code in
# <work>/exit-<tag>.
wait_end() {
  local i
  for i in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then fail "the program did not end"; kill -KILL "$pid"; fi
  wait "$pid"
  echo $? > "$WORK/exit-$1"
  [ "$(cat "$WORK/exit-$1")" = 0 ] || fail "run $1 ended with $(cat "$WORK/exit-$1")"
  pid=
}

# Every message box the program shows is written to <work>/boxes from now on.
record_boxes() {
  export QUORVEL_MSGBOX_LOG="$WORK/boxes"
  rm -f "$QUORVEL_MSGBOX_LOG"
}

# The window of the program's "Alert" box, if one is open (xdotool does not
# find it by its name, which SDL writes as UTF-8).
alert_window() { xwininfo -root -tree 2>/dev/null | awk '/ "Alert": / { print $1; exit }'; }

# Keeps the box BOX as alert-NAME.png once it is drawn: two captures in a
# row agree and show more than one colour (a box just mapped is blank).
alert_drawn() {
  local box=$1 file="$WORK/alert-$2.png" i
  rm -f "$WORK/alert-previous.png"
  for i in $(seq 1 100); do
    if xwd -id "$box" -silent 2>/dev/null | convert xwd:- "$file" 2>/dev/null &&
       [ "$(convert "$file" -format '%k' info: 2>/dev/null)" -gt 1 ] &&
       [ -f "$WORK/alert-previous.png" ] && [ "$(bytes_apart "$file" "$WORK/alert-previous.png")" = 0 ]; then
      rm -f "$WORK/alert-previous.png"
      return 0
    fi
    [ -f "$file" ] && cp "$file" "$WORK/alert-previous.png"
    sleep 0.05
  done
  fail "the Alert box at $2 was never drawn"
}

# Waits for the program's "Alert" box (a window of its own, written to
# QUORVEL_MSGBOX_LOG as well), keeps a picture of it as alert-<name>.png and
# the text it showed in ALERT_TEXT, and closes it with Enter.
alert_box() {
  local name=$1 box="" i
  for i in $(seq 1 600); do
    box=$(alert_window)
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep "${FIND_POLL:-0.1}"
  done
  if [ -z "$box" ]; then
    fail "no Alert box at $name"
    return 1
  fi
  ALERT_TEXT=$(tail -1 "$QUORVEL_MSGBOX_LOG" 2>/dev/null | cut -f4-)
  alert_drawn "$box" "$name"
  xdotool windowfocus "$box" 2>/dev/null
  xdotool key Return
  for i in $(seq 1 100); do
    [ -z "$(alert_window)" ] && return 0
    sleep "${FIND_POLL:-0.1}"
  done
  fail "the Alert box at $name did not close"
}

# Ends the game from the main menu with the keyboard as a player does: Esc
# asks first, Enter answers yes; the exit code goes to <work>/exit-<tag>.
quit_by_esc() {
  local tag=$1
  in_menu stable "before-quit-$tag"
  key Escape
  in_menu changed "quit-question-$tag" "before-quit-$tag"
  key Return
  wait_end "$tag"
}

# Waits until the picture has stayed the same for SECONDS (a screen that
# ends by itself on a timer, such as the preloader, never passes), then keeps
# it as step-<name>.png.
settled() {
  local name=$1 seconds=$2 i
  for i in $(seq 1 100); do
    stable "$name" || return 1
    poll_picture $((seconds * 1000)) 100 0 still "$WORK/step-$name.rgb" "${STABLE_TOLERANCE:-1500}" && return 0
  done
  fail "the picture never settled for ${seconds}s at $name"
}

# Floating bubbles change some tens of thousands of colour bytes between two
# captures of the preloader or the main menu; a new screen changes hundreds
# of thousands. `in_menu stable NAME` and the like settle such screens.
MENU_TOLERANCE=${MENU_TOLERANCE:-120000}
in_menu() { STABLE_TOLERANCE=$MENU_TOLERANCE MENU_SCREEN=1 "$@"; }

# Clicks away from the buttons until the preloader has given way to the main
# menu, then keeps the menu as step-NAME. The preloader also ends by itself,
# so on a slow machine it may be gone before the first capture; a click
# taken while the program is still starting is given again. The menu has
# come when a click leaves the settled picture as it was.
past_preloader() {
  local round
  click 700 560
  in_menu settled "$1" 2
  for round in 1 2; do
    click 700 560
    in_menu stable "$1-clicked"
    [ "$(bytes_apart "$WORK/step-$1.rgb" "$WORK/step-$1-clicked.rgb")" -lt "$MENU_TOLERANCE" ] && return 0
    in_menu settled "$1" 2
  done
}

# A profile "Ann" made through the first-player screen, ending in the main
# menu (step-menu.png).
first_player_ann() {
  settled first-player 3
  type_text "Ann"
  changed typed first-player
  click 300 438                    # OK
  in_menu changed menu typed
}
