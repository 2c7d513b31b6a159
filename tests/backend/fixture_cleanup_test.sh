#!/usr/bin/env bash
# A test program that dies with its backend running leaves nothing behind: the server and the database stop and the
# backend's folder goes, so no aborted test keeps a port, a cluster or a file descriptor of its runner.
set -uo pipefail
probe=$1
read -r dir url < <("$probe" 2>/dev/null)
[ -n "${dir:-}" ] && [ -n "${url:-}" ] || { echo "the probe started no backend"; exit 1; }
for _ in $(seq 300); do
  if [ ! -e "$dir" ] && ! curl -sf "$url/auth/v1/health" >/dev/null 2>&1 && ! pgrep -f -- "-D $dir/pg" >/dev/null; then
    exit 0
  fi
  sleep 0.2
done
echo "left behind after 60 s: folder $([ -e "$dir" ] && echo kept || echo gone), server at $url" \
  "$(curl -sf "$url/auth/v1/health" >/dev/null 2>&1 && echo answering || echo silent)"
exit 1
