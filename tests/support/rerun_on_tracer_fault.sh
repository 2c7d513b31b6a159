#!/usr/bin/env bash
# Runs a test program. When LeakSanitizer's own tracer faults while it looks for leaks at the program's end ("Tracer
# caught signal 11": a fault of the compiler's sanitizer runtime on a busy machine, met after every case has already
# passed), the program runs once more, so that its leak check is made after all. Any other failure stands.
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if ((status != 0 && attempt == 1)) && grep -q "^Tracer caught signal" "$log"; then
    echo "The leak check's tracer faulted; running the program once more."
    continue
  fi
  exit "$status"
done
