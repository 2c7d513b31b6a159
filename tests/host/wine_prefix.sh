#!/usr/bin/env bash
# The wine prefix that the Windows program's tests share within one test run: "create" makes it afresh, "remove"
# stops its server and deletes it. Mono and Gecko are switched off, so making it never asks to download them.
set -euo pipefail
action=$1 prefix=$2 wine=$3
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineserver=$(dirname "$wine")/wineserver
case $action in
  create)
    rm -rf "$prefix"
    "$wine" wineboot --init >/dev/null 2>&1
    "$wineserver" --wait
    test -f "$prefix/system.reg"
    ;;
  remove)
    "$wineserver" --kill 2>/dev/null || true
    rm -rf "$prefix"
    ;;
esac
