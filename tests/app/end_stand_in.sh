#!/usr/bin/env bash
# A stand-in for a program whose end the end clock judges (end_clock_test.sh):
# BUSY processes of its own each keep a processor busy, and SIGTERM ends it,
# and them, after DELAY seconds of sleep (0: at once). It writes READY once it
# catches SIGTERM. Nothing of it outlives 30 s, whatever happens to the test.
# Usage: end_stand_in.sh DELAY BUSY READY
delay=$1 busy=$2 ready=$3
trap 'ended=1' TERM
children=()
for (( i = 0; i < busy; i++ )); do
  ( trap - TERM; while (( SECONDS < 30 )); do :; done ) &
  children+=($!)
done
exec {never}<> <(:)
: > "$ready"
while [ -z "${ended:-}" ] && (( SECONDS < 30 )); do read -r -t 0.05 -u "$never" _; done
sleep "$delay"
kill "${children[@]}" 2>/dev/null
wait
exit 0
