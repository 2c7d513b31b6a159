#!/usr/bin/env bash
# Everything the programs load comes from what scripts/setup installs; and the check sees a gap: with two packages
# taken off a copy of the list, it names the QML module and the library that would then be missing.
set -euo pipefail
repo=$1
build=$2
check="$(dirname "$0")/loaded_packages_check.sh"
bash "$check" "$repo" "$build"

copy=$(mktemp -d /tmp/zelmora-setup-XXXXXX)
trap 'rm -rf "$copy"' EXIT
sed -E 's/ (qml6-module-qt5compat-graphicaleffects|libxlsxwriter-dev)( |$)/ \2/' "$repo/scripts/setup" >"$copy/setup"
chmod +x "$copy/setup"
if output=$(bash "$check" "$repo" "$build" "$copy/setup"); then
  echo "the check passed with packages missing from the list"
  exit 1
fi
echo "$output"
grep -q '^QML module Qt5Compat.GraphicalEffects: package qml6-module-qt5compat-graphicaleffects ' <<<"$output"
grep -q '^library libxlsxwriter\.so.*: package libxlsxwriter4 ' <<<"$output"
