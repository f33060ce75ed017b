#!/usr/bin/env bash
# Started where no display can be opened (no X, no Wayland), each program
# says so on stderr and ends with a failure code, instead of running unseen.
# Usage: no_display_test.sh <game folder> <work folder>
set -uo pipefail
game=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
failed=0
for program in quorvel zembra; do
  [ -x "$game/$program" ] || { echo "SKIP: no $program in $game"; exit 77; }
  args=()
  [ "$program" = zembra ] && args=(/s)
  # A program that does not end is stopped after a minute, far beyond any
  # start-up, and counts as a failure.
  (cd "$game" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u QUORVEL_HEADLESS \
     QUORVEL_DATA_DIR="$work/appdata" QUORVEL_REGISTRY_DIR="$work/registry" ASAN_OPTIONS=detect_leaks=0 \
     timeout 60 "./$program" "${args[@]}") 2>"$work/$program.err"
  code=$?
  if [ "$code" = 0 ] || [ "$code" = 124 ]; then
    echo "FAIL: $program ended with $code"
    failed=1
  fi
  grep -q "cannot open a display" "$work/$program.err" ||
    { echo "FAIL: $program did not say that it cannot open a display: $(head -3 "$work/$program.err")"; failed=1; }
done
exit $failed
