#!/usr/bin/env bash
# Runs the window demo as a real program and checks its exit code and the
# message boxes it showed (read back from the log): 0 and no box after a
# close request; 0 after a forced window-creation failure, with "Cannot
# create window" captioned "Error" and then "Cannot initialize the
# application! Please reinstall." in the Alert box.
# Usage: exit_code_test.sh <window_demo> <work folder> <LSan suppressions>
set -uo pipefail
demo=$1 work=$2
export LSAN_OPTIONS="suppressions=$3" QUORVEL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$work"
failures=0
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}
boxes() { cut -f3,4 "$1" 2>/dev/null | tr '\t' '|' | paste -sd '#' -; }

log="$work/normal.log"
rm -f "$log"
QUORVEL_MSGBOX_LOG="$log" "$demo" & pid=$!
# A close request before the program catches SIGTERM would kill it, and one
# before its window exists closes nothing; so wait until it catches the
# signal, then ask again each second until it has ended.
for i in $(seq 1 600); do
  caught=$(awk '/^SigCgt:/ {print $2}' /proc/$pid/status 2>/dev/null)
  [ -n "$caught" ] && (( (16#$caught >> 14) & 1 )) && break
  sleep 0.1
done
for i in $(seq 1 60); do
  kill -TERM $pid 2>/dev/null || break
  sleep 1
done
wait $pid
check "exit code after a close" 0 $?
check "boxes after a close" "" "$(boxes "$log")"

for failure in "create_window|Cannot create window" "register_class|Cannot register window class"; do
  log="$work/${failure%%|*}.log"
  rm -f "$log"
  QUORVEL_TEST_FAIL="${failure%%|*}" QUORVEL_MSGBOX_LOG="$log" timeout 20 "$demo"
  check "exit code after $failure" 0 $?
  check "boxes after ${failure%%|*}" \
    "Error|${failure#*|}#Alert|Cannot initialize the application! Please reinstall." "$(boxes "$log")"
done
[ $failures -eq 0 ] && echo "exit codes and boxes checked" || exit 1
