#!/usr/bin/env bash
# The end clock of the whole-program tests (end_clock_start, end_clock_wait,
# end_in_time in game_session.sh) fails an end that stalls, and passes one
# that comes at once, on a quiet machine and on one whose every core is
# busy. The program is a stand-in (end_stand_in.sh) with busy processes of
# its own, as the game has busy threads and forks; the busy machine lasts
# for one end at a time, its loops ended on every way out. A stand-in whose
# main thread stood seconds in the run queue before the end was asked (as
# a program that ran long on a loaded machine did) has its stall judged
# all the same: only the wait since the end was asked is forgiven.
# Usage: end_clock_test.sh <work folder>
set -uo pipefail
source "$(dirname "$0")/game_session.sh"
mkdir -p "$1"
WORK=$(cd "$1" && pwd)
rm -f "$WORK/result" "$WORK/ready"
stand_in=$(cd "$(dirname "$0")" && pwd)/end_stand_in.sh

loops=()
# A loop on every core, each ending by itself within 12 s (one end takes
# at most 10 s: END_GIVE_UP_MS).
busy_machine() {
  for _ in $(seq "$(nproc)"); do
    timeout 12 sh -c 'while :; do :; done' &
    loops+=($!)
  done
}
quiet_machine() {
  [ ${#loops[@]} -gt 0 ] && kill "${loops[@]}" 2>/dev/null && wait "${loops[@]}" 2>/dev/null
  loops=()
}
stop_stand_in() {
  [ -n "${pid:-}" ] && kill -KILL $(pgrep -P "$pid") "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=
}
trap 'quiet_machine; stop_stand_in' EXIT

# Starts the stand-in, sends it SIGTERM once it catches it and prints the
# clock's verdict on its end.
judged() {
  local delay=$1 busy=$2 queued=$3
  rm -f "$WORK/ready"
  "$stand_in" "$delay" "$busy" "$WORK/ready" "$queued" &
  pid=$!
  for _ in $(seq 1 3000); do [ -e "$WORK/ready" ] && break; sleep 0.01; done
  end_clock_start "$pid"
  # Only the wait since the end was asked is forgiven, never the wait before.
  [ $(( end_queued_from / 1000000 )) -ge "$queued" ] ||
    echo "waited only $(( end_queued_from / 1000000 )) ms of $queued ms before the end"
  kill -TERM "$pid"
  end_clock_wait
  end_verdict
  echo "ended $(end_took)" >&2
  stop_stand_in
}

# The main thread's wait for a processor before the end (ms) is made on one
# processor shared with the busy processes, on any machine.
# machine  sleep on SIGTERM (s)  busy processes  wait before (ms)  verdict
cases="
quiet  3   6  0     too slow
quiet  0   6  0     in time
quiet  12  0  0     too slow
busy   3   6  0     too slow
busy   0   6  0     in time
quiet  3   6  4000  too slow
quiet  0   6  4000  in time
"
while read -r machine delay busy queued verdict; do
  [ -n "$machine" ] || continue
  [ "$machine" = busy ] && busy_machine
  got=$(judged "$delay" "$busy" "$queued")
  quiet_machine
  what="$machine machine, sleep ${delay}s, $busy busy, ${queued} ms waited before"
  echo "$what: $got"
  [ "$got" = "$verdict" ] || fail "$what: $got, not $verdict"
done <<< "$cases"
session_end
