#!/usr/bin/env bash
# The local backend and the application are separate programs with classes of their own; a class name both define
# would make a search for either turn up the other, so none is shared.
set -euo pipefail
repo=$1
defined() {
  grep -rhE '^(class|struct) ' --include='*.h' "$1" | grep -v ';$' | sed -E 's/^(class|struct) (APP_EXPORT )?//' |
    grep -oE '^[A-Z][A-Za-z0-9_]*' | sort -u
}
shared=$(comm -12 <(defined "$repo/backend/local") <(defined "$repo/app"))
if [ -n "$shared" ]; then
  echo "classes defined by both backend/local and app: $shared" >&2
  exit 1
fi
