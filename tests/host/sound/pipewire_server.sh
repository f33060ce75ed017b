#!/usr/bin/env bash
# Runs a PipeWire sound server of its own, answering as a PulseAudio server
# at unix:<folder>/pulse/native, with a null sink as its default sink, as a
# desktop without systemd would: a session bus, pipewire, its session
# manager and pipewire-pulse, all with their files in <folder>. Creates
# <folder>/ready once the sink is there, and runs until it is ended: its
# processes share its process group, so that one signal to the group ends
# them all at once (as a crash would). Messages go to <folder>/log.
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
await() {
  local i
  for i in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done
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
# the first requests are refused ("Not supported") for a while.
for i in $(seq 100); do
  pactl load-module module-null-sink sink_name=null >/dev/null 2>>"$dir/log" && break
  sleep 0.05
done
pactl set-default-sink null || exit 1
touch "$dir/ready"
wait
