#!/usr/bin/env bash
# The end clock of the whole-program tests (end_clock_start, end_clock_wait,
# end_in_time in game_session.sh) fails an end that stalls, and passes one
# that comes at once, on a quiet machine and on one whose every core is
# busy. The program is a stand-in (end_stand_in.sh) with busy processes of
# its own, as the game has busy threads and forks; the busy machine lasts
# for one end at a time, its loops ended on every way out. A stand-in whose
# main thread stood seconds in the run queue before the end was asked (as
# a program that ran long on a loaded machine did) has its stall judged
# all the same: only the wait since the end was asked is forgiven. An end
# that waits seconds for the processor, in its main thread or for a child
# it killed, is in time; a stall beside such a wait is not, nor one beside
# a wait that a child made before the clock first saw it.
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

# The clock's rules, on made-up tasks (END_PROC) that stand 3 s in one
# state each and then end: the program's main thread, and a child process
# of it. How long a real process waits for a busy processor depends on the
# whole machine; these do not.
# main: queued or running (R, its run time standing or growing), sleeping
# (a sleep of its own), waiting for the child (`named`) or for any child.
# child: none, queued (R), dying and queued, sleeping, or `late`: sleeping
# after 5 s in the run queue, seen by the clock only once the clock itself
# was held up 2.5 s (a starved clock on a loaded machine). A task's wait
# counts from the clock's first look at it: what it waited before, since
# its own start, is never forgiven, however long the clock's next look
# took.
fake_main=4242 fake_child=4343
fake=$WORK/proc
# fake_task DIR STATE RUN_NS WAIT_NS WCHAN SYSCALL [SIGKILL PENDING: 1]
fake_task() {
  mkdir -p "$1"
  echo "$fake_main (fake) $2 1 1 1 0 -1 0 0 0" > "$1/stat"
  echo "$3 $4 1" > "$1/schedstat"
  printf '%s' "$5" > "$1/wchan"
  echo "$6" > "$1/syscall"
  printf 'SigPnd:\t0000000000000000\nShdPnd:\t%016x\n' $(( ${7:-0} << 8 )) > "$1/status"
}
# The STILL_RUNNING of end_clock_wait: writes the tasks as they stand now,
# and says the program runs until the clock has seen it at 3 s (a clock
# starved on a loaded machine may look seldom).
fake_running() {
  local ms=$(( (${EPOCHREALTIME//[!0-9]/} - fake_from) / 1000 )) main=$fake/$fake_main/task/$fake_main
  [ -z "${fake_seen_late:-}" ] || return 1
  [ "$ms" -lt 3000 ] || fake_seen_late=1
  case $fake_main_state in
    queued) fake_task "$main" R 5000000 7000000 0 "running" ;;
    running) fake_task "$main" R $(( 5000000 + ms * 1000000 )) 7000000 0 "running" ;;
    sleeping) fake_task "$main" S 5000000 7000000 hrtimer_nanosleep "230 0x1 0x0 0x7ffd0000 0x0" ;;
    named) fake_task "$main" S 5000000 7000000 do_wait "$(printf '61 0x%x 0x7ffd0000 0x0 0x0' $fake_child)" ;;
    any) fake_task "$main" S 5000000 7000000 do_wait "61 0xffffffffffffffff 0x7ffd0000 0x0 0x0" ;;
  esac
  case $fake_child_state in
    none) echo > "$main/children"; return 0 ;;
    queued) fake_task "$fake/$fake_child" R 1000000 2000000 0 "running" ;;
    dying) fake_task "$fake/$fake_child" R 1000000 2000000 0 "running" 1 ;;
    sleeping) fake_task "$fake/$fake_child" S 1000000 2000000 poll_schedule_timeout "7 0x5 0x1 0x0" ;;
    late)
      if [ -z "${fake_held:-}" ]; then
        echo > "$main/children"
        # Only the clock's own looks are held up, not the first writing.
        [ -z "${end_sleep_fd:-}" ] || { fake_held=1; read -r -t 2.5 -u "$end_sleep_fd" _; }
        return 0
      fi
      fake_task "$fake/$fake_child" S 1000000 5000000000 poll_schedule_timeout "7 0x5 0x1 0x0" ;;
  esac
  echo "$fake_child " > "$main/children"
}
# main     child     verdict
rules="
queued     none      in time
running    none      too slow
named      queued    in time
named      sleeping  too slow
any        dying     in time
any        queued    too slow
sleeping   dying     too slow
named      late      too slow
"
while read -r fake_main_state fake_child_state verdict; do
  [ -n "$fake_main_state" ] || continue
  rm -rf "$fake"
  fake_from=${EPOCHREALTIME//[!0-9]/} fake_seen_late= fake_held=
  fake_running "$fake_main"
  # The 3 s count from the clock's start.
  got=$(END_PROC=$fake; end_clock_start "$fake_main"; fake_from=$(( end_sent / 1000 ))
        end_clock_wait fake_running; end_verdict; echo "ended $(end_took)" >&2)
  what="main thread $fake_main_state, child $fake_child_state"
  echo "$what: $got"
  [ "$got" = "$verdict" ] || fail "$what: $got, not $verdict"
done <<< "$rules"
session_end
