#!/usr/bin/env bash
# Runs the game on a virtual X display and prints what a player feels:
#   - the time from the start to the main menu (the preloader is clicked
#     away at once);
#   - the processor time per frame during a busy solo game (shots in
#     flight, bursts, particles), and its share of the 30 ms frame period;
#   - the processor share while the main menu stands idle, and while the
#     pointer rests on one of its buttons;
#   - the peak resident memory;
#   - silent only, the time the busy game takes to end on SIGTERM.
# Processor time is the game's own (/proc/<pid>/stat utime + stime), all
# threads; the X server's is not counted. Beside it come the game's wakeups
# a second (voluntary context switches of all its threads), and of its sound
# thread alone.
# Every figure is taken twice: silent (SDL's dummy sound driver, music and
# effects off), then with sound: music and effects on, played through a
# PulseAudio server of the bench's own whose only sink is a null sink; that
# run ends with the delay from an effect's Play to its first sound in the
# sink (build-rel/bench/bench_sound_delay), and the idle menu's figures
# are followed by the loudest sample the sink played (the music is heard).
# BENCH_SOUND=0 or 1 takes only one of the two. BENCH_SERVER=pipewire plays
# through PipeWire's PulseAudio server instead, as on desktops that run
# PipeWire (tests/host/sound/pipewire_server.sh).
# With BENCH_PERF=<folder>, perf records the idle menu and the busy game
# there (menu.data, game.data; the recording costs processor time too).
# With BENCH_FULL_SCREEN=1 the game runs full screen, its picture scaled to
# the virtual screen, whose size SCREEN_SIZE sets (default 1024x768), e.g.
# SCREEN_SIZE=3840x2160 BENCH_FULL_SCREEN=1 bench/game_bench.sh.
# Every run plays the same game: the random sources start from one seed
# (BENCH_SEED, default 1), so two builds' figures compare the same work.
# Build a release folder first (scripts/build build-rel -DCMAKE_BUILD_TYPE=Release).
# Usage: bench/game_bench.sh [game folder, default build-rel/game] [seconds of each measurement, default 10]
set -uo pipefail
if [ -z "${BENCH_SOUND:-}" ]; then
  echo "== silent"
  BENCH_SOUND=0 "$0" "$@"
  silent=$?
  echo "== with sound"
  BENCH_SOUND=1 "$0" "$@"
  sound=$?
  [ "$silent" = 0 ] && exit "$sound"
  exit "$silent"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/app/game_session.sh"
seconds=${2:-10}
export QUORVEL_RANDOM_SEED=${BENCH_SEED:-1}
work=$(mktemp -d)
session_begin "${1:-$root/build-rel/game}" "$work"
pulse_pid=
pulse_group=
watcher=
trap 'session_cleanup; [ -n "$watcher" ] && kill "$watcher" 2>/dev/null; [ -n "$pulse_pid" ] && kill -- "$pulse_group$pulse_pid" && wait "$pulse_pid"; rm -rf "$work"' EXIT
sound=0
if [ "$BENCH_SOUND" = 1 ] && [ "${BENCH_SERVER:-pulseaudio}" = pipewire ]; then
  # PipeWire answering as the PulseAudio server, as on a desktop; its
  # processes share one process group, ended with the bench.
  command -v pipewire-pulse >/dev/null || { echo "SKIP: pipewire-pulse is not installed (scripts/setup installs it)"; exit 77; }
  setsid "$root/tests/host/sound/pipewire_server.sh" "$work/pulse" 2>"$work/pipewire.log" &
  pulse_pid=$! pulse_group=-
  for _ in $(seq 100); do [ -e "$work/pulse/ready" ] && break; kill -0 "$pulse_pid" 2>/dev/null || break; sleep 0.1; done
  [ -e "$work/pulse/ready" ] || { cat "$work/pipewire.log"; echo "the PipeWire server did not start"; exit 1; }
  export PULSE_SERVER="unix:$work/pulse/pulse/native"
elif [ "$BENCH_SOUND" = 1 ]; then
  command -v pulseaudio >/dev/null || { echo "SKIP: pulseaudio is not installed (scripts/setup installs it)"; exit 77; }
  # A server of the bench's own, its files in the work folder, so that it
  # meets no other.
  mkdir -p "$work/pulse"
  (export HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse/run"
   exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=error \
     -L "module-null-sink sink_name=bench" -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
     2>"$work/pulse/log") &
  pulse_pid=$!
  for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
  [ -S "$work/pulse/native" ] || { echo "the PulseAudio server did not start"; exit 1; }
  export PULSE_SERVER="unix:$work/pulse/native"
fi
if [ "$BENCH_SOUND" = 1 ]; then
  GAME_WRAP="SDL_AUDIODRIVER=pulseaudio"
  sound=1
fi
"$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null

# A player who has played, windowed (or full screen), silent or with music
# and effects: the preloader leads straight to the main menu, and Solo
# straight to a game.
profiles="$WORK/appdata/Tervanik/Quorvel/PROFILES"
mkdir -p "$profiles"
full=${BENCH_FULL_SCREEN:-0}
# Full screen needs a window manager to fill the screen (as on a desktop).
[ "$full" = 1 ] && start_window_manager
echo "<UserProfiles Default='Bench'><Profile iProfileName='Bench' iSoloLevel='-1' iMusic='$sound' iSound='$sound' iFullScreen='$full'/></UserProfiles>" \
  > "$WORK/profiles.plain"
"$GAME/../tools/qscramble" "$WORK/profiles.plain" "$profiles/profiles.xml" || { echo "cannot write the profiles file"; exit 1; }

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
# Processor time in ms between two tick counts.
cpu_ms() { echo $(( ($2 - $1) * 1000 / hz )); }
# Each of the game's threads as last seen: "tid name wakeups ns" lines (its
# voluntary context switches, each a sleep that ended, and its processor
# time so far from the scheduler: exact, where the tick counts of stat are
# sampled). The live threads are read now; a thread that has ended keeps
# what the watcher below last saw of it, so that it still counts what it did
# (SDL's sound thread of a silent game ends after some seconds), rather than
# vanishing from a sum taken over the live threads only.
threads_seen() {
  awk -v kept="$WORK/threads" '
    FILENAME == kept { seen[$1] = $0; next }
    { split(FILENAME, path, "/"); tid = path[5]; live[tid] = 1 }
    FILENAME ~ /schedstat$/ { ns[tid] = $1; next }
    $1 == "Name:" { n = $0; sub(/^Name:[ \t]*/, "", n); gsub(/[ \t]/, "_", n); name[tid] = n }
    $1 == "voluntary_ctxt_switches:" { woke[tid] = $2 }
    END {
      for (t in seen) if (!(t in name && t in woke && t in ns)) print seen[t]
      for (t in live) if (t in name && t in woke && t in ns) print t, name[t], woke[t], ns[t]
    }' "$WORK/threads" /proc/"$pid"/task/*/status /proc/"$pid"/task/*/schedstat 2>/dev/null
}
# Keeps $WORK/threads while the game runs, five times a second: a thread
# that ends loses at most that long of what it did.
: > "$WORK/threads"
watch_threads() {
  while kill -0 "$pid" 2>/dev/null; do
    threads_seen > "$WORK/threads.new" && mv "$WORK/threads.new" "$WORK/threads"
    sleep 0.2
  done
}
# Voluntary context switches so far: of all the game's threads, and of its
# sound thread (ours to a sound server, or SDL's).
wakeups() {
  threads_seen | awk '{ all += $3 } $2 ~ /^(SoundServer|SDLAudio)/ { audio += $3 } END { print all + 0, audio + 0 }'
}
# Processor time so far of each of the game's threads, in ns: "name ns" lines.
thread_ns() { threads_seen | awk '{ print $2, $4 }'; }
# Each thread name's share of one core between two thread_ns lists over ms,
# the largest first, leaving out those under 0.05 %.
thread_shares() {
  awk -v ms="$3" 'FNR == NR { before[$1] += $2; next } { after[$1] += $2 }
    END { for (n in after) { p = (after[n] - before[n]) / ms / 1e4; if (p >= 0.05) printf "%s %.2f\n", n, p } }' \
    <(echo "$1") <(echo "$2") | sort -k2 -rn | awk '{ printf "%s%s %s %%", (NR > 1 ? ", " : ""), $1, $2 }'
}
# "N wakeups a second (sound thread M)" between two wakeups counts over ms.
wakeups_rate() {
  local -a a=($1) b=($2)
  printf '%.0f wakeups a second (sound thread %.0f)' "$(echo "(${b[0]} - ${a[0]}) * 1000 / $3" | bc -l)" \
    "$(echo "(${b[1]} - ${a[1]}) * 1000 / $3" | bc -l)"
}

echo "screen ${SCREEN_SIZE:-1024x768}, full screen: $full, sound: $sound"
begin=$(now_ms)
FIND_POLL=0.01 game_start || session_end
window=$(now_ms)
watch_threads &
watcher=$!
# Captures of the picture with their times, one every 20 ms, taken by one
# process (starting a capture program for each took 60 ms), and clicks where
# the menu has nothing: the first taken ends the preloader. The menu's first
# appearance is looked up among the captures later.
mkdir -p "$WORK/caps"
"$GAME/../tools/qgrab" pictures "$wid" "$WORK/caps" "$pid" 400 20 > "$WORK/caps/times" &
capturer=$!
( while [ ! -f "$WORK/caps/stop" ]; do click 780 590; sleep 0.02; done ) &
clicker=$!
in_menu settled menu 2
touch "$WORK/caps/stop"
wait "$capturer" "$clicker"
# The first capture that shows the menu (bubbles aside) as it settled: the
# menu came after the previous capture began and before this one ended.
menu_at=
while read -r n t t_end menu_ticks; do
  if [ "$(bytes_apart "$WORK/caps/$n.rgb" "$WORK/step-menu.rgb")" -lt "$MENU_TOLERANCE" ]; then
    menu_at=$t_end
    break
  fi
  previous=$t
done < "$WORK/caps/times"
rm -rf "$WORK/caps"
[ -n "$menu_at" ] || { fail "no capture showed the main menu"; session_end; }
printf 'start to window: %.2f s; start to main menu: %.2f s (goal 0.8 s; shown after %.2f s; %.2f s of processor time)\n' \
  "$(echo "($window - $begin) / 1000" | bc -l)" "$(echo "($menu_at - $begin) / 1000" | bc -l)" \
  "$(echo "(${previous:-$window} - $begin) / 1000" | bc -l)" "$(echo "$(cpu_ms 0 "$menu_ticks") / 1000" | bc -l)"

# The idle menu, the pointer on nothing.
t0=$(ticks) s0=$(now_ms) w0=$(wakeups) n0=$(thread_ns)
if [ -n "${BENCH_PERF:-}" ]; then
  perf record -q -g -p "$pid" -o "$BENCH_PERF/menu.data" -- sleep "$seconds" 2>/dev/null
else
  sleep "$seconds"
fi
t1=$(ticks) s1=$(now_ms) w1=$(wakeups) n1=$(thread_ns)
printf 'idle main menu: %.1f %% of one core (goal 1.0 %% silent); %s\n' \
  "$(echo "$(cpu_ms "$t0" "$t1") * 100 / ($s1 - $s0)" | bc -l)" "$(wakeups_rate "$w0" "$w1" $((s1 - s0)))"
printf 'idle main menu by thread: %s\n' "$(thread_shares "$n0" "$n1" $((s1 - s0)))"
# The music is heard: the loudest sample the sink played over two seconds
# (its monitor), out of 32767.
if [ "$sound" = 1 ] && command -v parec >/dev/null; then
  printf 'music in the sink: peak %s of 32767\n' "$(timeout 2 parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    -d @DEFAULT_MONITOR@ | od -An -v -td2 -w2 | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')"
fi

# The same menu with the pointer resting on a button (it glows), then away
# again before Solo is clicked.
hover $(menu_button solo)
sleep 1
t0=$(ticks) s0=$(now_ms) w0=$(wakeups)
sleep "$seconds"
t1=$(ticks) s1=$(now_ms) w1=$(wakeups)
printf 'hovered button: %.1f %% of one core (goal 2.0 %% silent); %s\n' \
  "$(echo "$(cpu_ms "$t0" "$t1") * 100 / ($s1 - $s0)" | bc -l)" "$(wakeups_rate "$w0" "$w1" $((s1 - s0)))"
hover 780 590

# A solo game; a first level opens the how-to-play demonstration over it,
# whose Close leads to the game (in the game, the click is a shot).
click $(menu_button solo)
in_menu changed solo menu
in_menu settled solo 1
click 540 543
in_menu changed game solo
# Shots across the field, one after another, as fast as xdotool sends them.
[ -n "${BENCH_PERF:-}" ] && { perf record -q -g -p "$pid" -o "$BENCH_PERF/game.data" 2>/dev/null & recorder=$!; }
t0=$(ticks) s0=$(now_ms) w0=$(wakeups) n0=$(thread_ns) shots=0
while [ $(( $(now_ms) - s0 )) -lt $((seconds * 1000)) ]; do
  for x in 230 300 370 440 510 580; do
    click "$x" 150
    shots=$((shots + 1))
  done
done
t1=$(ticks) s1=$(now_ms) w1=$(wakeups) n1=$(thread_ns)
[ -n "${BENCH_PERF:-}" ] && { kill -INT "$recorder"; wait "$recorder"; }
shot "$WORK/now.rgb" && keep busy-end
# The shots were the game's: the score beside the field changed.
[ "$(differ "$WORK/step-game.rgb" "$WORK/step-busy-end.rgb" 180x300+0+300)" != 0 ] || fail "the shots did not score"
frame_ms=$(echo "$(cpu_ms "$t0" "$t1") * 30 / ($s1 - $s0)" | bc -l)
printf 'busy solo game (%d shots in %.1f s): %.2f ms of processor time per 30 ms frame (%.1f %%; goal 0.5 ms silent); %s\n' \
  "$shots" "$(echo "($s1 - $s0) / 1000" | bc -l)" "$frame_ms" "$(echo "$frame_ms * 100 / 30" | bc -l)" \
  "$(wakeups_rate "$w0" "$w1" $((s1 - s0)))"
printf 'busy solo game by thread: %s\n' "$(thread_shares "$n0" "$n1" $((s1 - s0)))"
printf 'peak resident memory: %s (goal 40 MB)\n' "$(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")"
[ -n "${BENCH_KEEP:-}" ] && cp "$WORK"/step-*.png "$BENCH_KEEP"/ 2>/dev/null
if [ "$sound" = 1 ]; then
  # The game's music would drown the clicks.
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  delay="$GAME/../bench/bench_sound_delay"
  if [ -x "$delay" ]; then
    "$delay" 40 | sed 's/^/sound output alone: /' || fail "the effects were not heard"
  else
    echo "no $delay: build it for the effect delay"
  fi
else
  # The end on SIGTERM from the busy game, its state saved and every thread
  # gone, on the wall clock and as the tests' end clock counts it. The tests
  # only guard against stalls (END_OWN_LIMIT_MS); this is the figure to watch.
  end_clock_start "$pid"
  kill -TERM "$pid"
  end_clock_wait
  printf 'end of the busy game on SIGTERM: %s (goal 0.3 s)\n' "$(end_took)"
  wait "$pid" 2>/dev/null
  pid=
fi
session_end
