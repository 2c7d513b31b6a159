#!/usr/bin/env bash
# Runs a test program on an X server no other program uses meanwhile: the first free one of those x_servers.sh
# started (ZELMORA_DISPLAYS), held by a lock while the program runs (the program itself does not inherit the lock, so
# a server it leaves behind cannot keep the display taken). Without them, on the display it was given.
set -u
if [ -z "${ZELMORA_DISPLAYS:-}" ]; then
  exec "$@"
fi
for display in $ZELMORA_DISPLAYS; do
  exec {lock}>"$ZELMORA_DISPLAY_LOCKS/${display#:}"
  if flock -n "$lock"; then
    DISPLAY=$display "$@" {lock}>&-
    exit
  fi
  exec {lock}>&-
done
echo "No free X server for the test: more tests run at once than servers were started." >&2
exit 1
