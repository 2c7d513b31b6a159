#!/usr/bin/env bash
# scripts/setup with the npm registry out of reach: it says the fonts fall back to Noto Sans Arabic and succeeds.
# It runs on a copy of the script, so the project's own fonts stay as they are; the packages are already installed.
set -euo pipefail
repo=$1
tree=$(mktemp -d /tmp/zelmora-setup-XXXXXX)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts"
cp "$repo/scripts/setup" "$tree/scripts/setup"

# Nothing listens on port 1 of the loopback address; a cache of its own keeps npm from installing what it has seen.
output=$(npm_config_registry=http://127.0.0.1:1/ npm_config_cache="$tree/npm-cache" "$tree/scripts/setup" 2>&1)
echo "$output"
grep -q 'fall back to Noto Sans Arabic' <<<"$output"
fonts="$tree/app/resources/fonts"
[ ! -e "$fonts/Tajawal-Regular.ttf" ] && [ ! -e "$fonts/Cairo-Regular.ttf" ]
# It went on past the fonts: the icon font, set up after them, is in place.
[ -f "$fonts/MaterialIcons-Regular.ttf" ]
[ -n "$(fc-list 'Noto Sans Arabic')" ]
