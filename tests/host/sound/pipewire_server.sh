#!/usr/bin/env bash
# Runs a PipeWire sound server of its own, answering as a PulseAudio server
# at unix:<folder>/pulse/native, with a null sink as its default sink, as a
# desktop without systemd would: a session bus, pipewire, its session
# manager and pipewire-pulse, all with their files in <folder>. Creates
# <folder>/ready once the sink is there, and runs until it is ended: its
# processes share its process group, so that one signal to the group ends
# them all at once (as a crash would). Messages go to <folder>/log, and it
# ends with a failure when a program ends before it is ready.
# Usage: pipewire_server.sh <folder>
set -u
dir=$1
mkdir -p "$dir"
chmod 700 "$dir"
export HOME=$dir XDG_RUNTIME_DIR=$dir DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
unset PULSE_SERVER PIPEWIRE_REMOTE DISPLAY
# What a server killed earlier in this folder left behind.
rm -f "$dir/ready" "$dir/bus" "$dir/pipewire-0" "$dir/pulse/native"
trap 'trap - TERM; kill -TERM 0' EXIT TERM INT
# await FILE: waits for the FILE the program started last makes, and gives
# up at once when that program ends first (or after 20 s on a starved
# machine).
await() {
  local program=$! i
  for i in $(seq 400); do
    [ -e "$1" ] && return 0
    kill -0 "$program" 2>/dev/null || { echo "pipewire_server.sh: it ended before it made $1" >&2; exit 1; }
    sleep 0.05
  done
  echo "pipewire_server.sh: no $1" >&2
  exit 1
}
# WirePlumber ends without a session bus.
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" 2>>"$dir/log" &
await "$dir/bus"
pipewire 2>>"$dir/log" &
await "$dir/pipewire-0"
wireplumber 2>>"$dir/log" &
pipewire-pulse 2>>"$dir/log" &
await "$dir/pulse/native"
# The socket comes before the server can load modules; on a loaded machine
# its first requests are refused ("Not supported") for a while, the
# choice of the default sink as well.
for i in $(seq 400); do
  { pactl list short sinks | grep -qw null || pactl load-module module-null-sink sink_name=null >/dev/null; } \
    2>>"$dir/log" && pactl set-default-sink null 2>>"$dir/log" && touch "$dir/ready" && break
  sleep 0.05
done
[ -e "$dir/ready" ] || { echo "pipewire_server.sh: no null sink as the default sink" >&2; exit 1; }
wait
