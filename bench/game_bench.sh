#!/usr/bin/env bash
# Runs the game on a virtual X display and prints what a player feels:
#   - the time from the start to the main menu (the preloader is clicked
#     away at once), of which the processor-speed estimate is about 0.5 s;
#   - the processor time per frame during a busy solo game (shots in
#     flight, bursts, particles), and its share of the 30 ms frame period;
#   - the processor share while the main menu stands idle;
#   - the peak resident memory.
# Build a release folder first (scripts/build build-rel -DCMAKE_BUILD_TYPE=Release).
# Usage: bench/game_bench.sh [game folder, default build-rel/game]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(cd "${1:-$root/build-rel/game}" && pwd)
for tool in xvfb-run xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GAME="$game" WORK="$work" QUORVEL_DATA_DIR="$work/appdata" QUORVEL_REGISTRY_DIR="$work/registry"
mkdir -p "$work/appdata/Tervanik/Quorvel/PROFILES"
# A player who has played: the preloader leads straight to the main menu.
printf '<?xml version="1.0" encoding="utf-8" ?>\n<UserProfiles Default="Bench"><Profile iProfileName="Bench" iSoloLevel="-1" iMusic="0" iSound="0" iFullScreen="0"/></UserProfiles>\n' \
  > "$work/plain.xml"
"$game/../tools/qscramble" "$work/plain.xml" "$work/appdata/Tervanik/Quorvel/PROFILES/profiles.xml"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  ticks() { awk "{print \$14 + \$15}" "/proc/$pid/stat"; }
  hz=$(getconf CLK_TCK)
  shot() { xwd -id "$wid" -silent 2>/dev/null | convert xwd:- -format "%#" info: 2>/dev/null; }
  settle() {
    local previous="" now
    for i in $(seq 1 300); do now=$(shot); [ -n "$now" ] && [ "$now" = "$previous" ] && return; previous=$now; sleep 0.05; done
  }
  "$GAME/../tools/quorvel-reg" create HKLM "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\" 2>/dev/null
  begin=$(date +%s.%N)
  (cd "$GAME" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./quorvel) &
  pid=$!
  for i in $(seq 1 600); do wid=$(xdotool search --name "^Quorvel$" 2>/dev/null | head -1); [ -n "$wid" ] && break; sleep 0.01; done
  first=$(shot)
  xdotool mousemove --window "$wid" 400 300 click 1
  # The menu stands when the picture has left the preloader and settled.
  for i in $(seq 1 600); do now=$(shot); [ -n "$now" ] && [ "$now" != "$first" ] && break; sleep 0.02; done
  settle
  menu=$(date +%s.%N)
  printf "start to main menu: %.2f s\n" "$(echo "$menu - $begin" | bc)"

  t0=$(ticks); sleep 5; t1=$(ticks)
  printf "idle main menu: %.1f %% of one core\n" "$(echo "($t1 - $t0) * 100 / $hz / 5" | bc -l)"

  xdotool mousemove --window "$wid" 400 278 click 1
  sleep 2
  t0=$(ticks); s0=$(date +%s.%N)
  for round in $(seq 1 20); do
    for x in 230 300 370 440 510 580; do xdotool mousemove --window "$wid" "$x" 150 click 1; sleep 0.05; done
  done
  t1=$(ticks); s1=$(date +%s.%N)
  frames=$(echo "($s1 - $s0) * 1000 / 30" | bc -l)
  cpu_ms=$(echo "($t1 - $t0) * 1000 / $hz / $frames" | bc -l)
  printf "busy solo game: %.2f ms of processor time per frame, %.1f %% of the 30 ms frame\n" "$cpu_ms" \
    "$(echo "$cpu_ms * 100 / 30" | bc -l)"
  printf "peak resident memory: %s\n" "$(grep VmHWM /proc/$pid/status | awk "{print \$2, \$3}")"
  kill -TERM $pid; wait $pid 2>/dev/null
'
