#!/usr/bin/env bash
# Runs the screensaver as the desktop does ("/s") on a virtual X display for
# a while and prints its processor share (of one core, averaged over the
# run, start-up included, and over the run after start-up) and its peak
# resident memory.
# Usage: bench/saver_bench.sh [game folder, default build-rel/game] [seconds, default 600]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/app/game_session.sh"
seconds=${2:-600}
work=$(mktemp -d)
session_begin "${1:-$root/build-rel/game}" "$work"
[ -x "$GAME/zembra" ] || { echo "no zembra in $GAME"; exit 1; }
trap 'session_cleanup; rm -rf "$work"' EXIT

# The key as the game leaves it once the player has enabled the saver.
mkdir -p "$QUORVEL_REGISTRY_DIR"
{
  echo "QUORVEL-REGISTRY 1"
  echo "[SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver]"
  echo "\"app_path\"=sz:\"$(printf '%s/' "$GAME" | sed 's|/|\\\\|g')\""
  echo "\"ScreenSaverIsAble\"=binary:54 72 75 65 00"
} > "$QUORVEL_REGISTRY_DIR/HKLM.reg"

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
mkdir -p "$WORK/elsewhere"
begin=$(date +%s%N)
(cd "$WORK/elsewhere" && exec env -u QUORVEL_HEADLESS SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GAME/zembra" /s) &
pid=$!
WINDOW_TITLE=Pellumar find_window || { echo "no saver window"; exit 1; }
# Started when the scene has many colours.
for i in $(seq 1 600); do
  shot "$WORK/now.rgb" &&
    [ "$(convert -size 800x600 -depth 8 "rgb:$WORK/now.rgb" -format '%k' info:)" -gt 1000 ] && break
  sleep 0.1
done
started=$(date +%s%N) t_started=$(ticks)
printf 'start to scene: %.2f s\n' "$(echo "($started - $begin) / 10^9" | bc -l)"
sleep $(( seconds - (started - begin) / 1000000000 ))
kill -0 "$pid" 2>/dev/null || { echo "the saver ended early"; exit 1; }
end=$(date +%s%N) t_end=$(ticks)
printf 'processor share over %d s: %.1f %% of one core (after start-up: %.1f %%)\n' "$seconds" \
  "$(echo "$t_end * 100 / $hz / (($end - $begin) / 10^9)" | bc -l)" \
  "$(echo "($t_end - $t_started) * 100 / $hz / (($end - $started) / 10^9)" | bc -l)"
printf 'peak resident memory: %s\n' "$(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")"
