#!/usr/bin/env bash
# A stand-in for a program whose end the end clock judges (end_clock_test.sh):
# BUSY processes of its own each keep a processor busy, and SIGTERM ends it,
# and them, after DELAY seconds of sleep (0: at once). It writes READY once it
# catches SIGTERM. With QUEUED (ms), it first runs on one processor with its
# busy processes, busy itself until its main thread has stood that long
# ready to run while they had the processor, as a program that ran long on
# a loaded machine has; it stays there. Nothing of it outlives 30 s,
# whatever happens to the test.
# Usage: end_stand_in.sh DELAY BUSY READY [QUEUED]
delay=$1 busy=$2 ready=$3 queued_ms=${4:-0}
trap 'ended=1' TERM
if (( queued_ms > 0 )); then
  # The first processor this process may run on; its children inherit it.
  cpus=$(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/$$/status)
  taskset -pc "${cpus%%[-,]*}" $$ >/dev/null || exit 1
fi
children=()
for (( i = 0; i < busy; i++ )); do
  ( trap - TERM; while (( SECONDS < 30 )); do :; done ) &
  children+=($!)
done
waited=0
while (( waited < queued_ms * 1000000 && SECONDS < 20 )); do
  read -r _ waited _ < /proc/$$/task/$$/schedstat
done
exec {never}<> <(:)
: > "$ready"
while [ -z "${ended:-}" ] && (( SECONDS < 30 )); do read -r -t 0.05 -u "$never" _; done
# A sleep of its own, not a process: its end waits for no process but
# those it ends.
read -r -t "$delay" -u "$never" _
kill "${children[@]}" 2>/dev/null
wait
exit 0
