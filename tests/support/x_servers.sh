#!/usr/bin/env bash
# usage: x_servers.sh <count> <command...>
# Runs the command with <count> X servers (Xvfb) of its own, one for each test program that runs at the same time
# (tests/support/own_display.sh hands them out), so that windows of different programs never take each other's
# keyboard focus. The servers end with the command.
set -u
count=$1
shift
locks=$(mktemp -d)
pids=()
displays=()
cleanup() {
  ((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$locks"
}
trap cleanup EXIT
for ((i = 0; i < count; ++i)); do
  # Each server prints its display number once it accepts clients.
  exec {out}< <(exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
  pids+=($!)
  fds+=("$out")
done
for fd in "${fds[@]}"; do
  if ! read -r -u "$fd" number; then
    echo "An X server for the tests did not start." >&2
    exit 1
  fi
  displays+=(":$number")
done
export DISPLAY=${displays[0]} ZELMORA_DISPLAYS="${displays[*]}" ZELMORA_DISPLAY_LOCKS=$locks
"$@"
