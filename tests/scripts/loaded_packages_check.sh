#!/usr/bin/env bash
# Usage: loaded_packages_check.sh <source tree> <build tree> [set-up script]
# Every QML module the application and its tests import (and the modules those import in turn) and every shared
# library that the programs of the build tree load must come from a Debian package that the set-up script installs,
# itself or as one of its dependencies. A package installed by hand on this machine would otherwise hide a set-up step
# that a new machine lacks. Prints one line per gap and fails when there is any.
set -euo pipefail
repo=$1
build=$2
setup=${3:-$repo/scripts/setup}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The packages every Debian system has (essential or required), the set-up script's list, and everything they
# depend on: computed once, from one query of the installed packages. Of the alternatives of a dependency the first
# installed one counts, as apt would have chosen it.
"$setup" --packages >"$work/roots"
dpkg-query -W -f='${Package}\t${Status}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
  awk -F'\t' -v roots="$work/roots" '
    function bare(name) { sub(/^[ \t]+/, "", name); sub(/[ \t(].*$/, "", name); sub(/:.*$/, "", name); return name }
    $2 == "install ok installed" {
      installed[$1] = 1; depends[$1] = $6
      if ($3 == "yes" || $4 == "required") queue[++tail] = $1
      n = split($5, provided, ",")
      for (i = 1; i <= n; ++i) if (!(bare(provided[i]) in provider)) provider[bare(provided[i])] = $1
    }
    END {
      while ((getline root < roots) > 0) queue[++tail] = root
      for (head = 1; head <= tail; ++head) {
        p = queue[head]
        if (p in seen || !(p in installed)) continue
        seen[p] = 1; print p
        n = split(depends[p], clauses, ",")
        for (i = 1; i <= n; ++i) {
          m = split(clauses[i], choices, "|")
          for (j = 1; j <= m; ++j) {
            c = bare(choices[j])
            if (c in installed) { queue[++tail] = c; break }
            if (c in provider) { queue[++tail] = provider[c]; break }
          }
        }
      }
    }' | sort -u >"$work/closure"
declare -A closure=()
while read -r package; do closure[$package]=1; done <"$work/closure"

gaps=0
gap() {
  echo "$*"
  gaps=$((gaps + 1))
}

# The owning package of each path in "$work/owned" ("path<TAB>what"), by one search. The path may be a link to the
# file the package registered, and merged /usr means a file under /usr/lib may be registered under /lib.
owners() {
  local -a paths=() whats=() reals=()
  local path what
  while IFS=$'\t' read -r path what; do
    paths+=("$path")
    whats+=("$what")
  done <"$work/owned"
  ((${#paths[@]})) || return 0
  mapfile -t reals < <(readlink -f "${paths[@]}")
  local -A owner=()
  local line package
  # dpkg's file lists, searched for the exact paths at once (dpkg -S matches each pattern against every file).
  while IFS= read -r line; do
    package=${line%%.list:*}
    package=${package##*/}
    owner[${line#*.list:}]=${package%%:*}
  done < <(printf '%s\n' "${paths[@]}" "${reals[@]}" "${paths[@]/#\/usr\//\/}" "${reals[@]/#\/usr\//\/}" |
    grep -F -x -H -f - /var/lib/dpkg/info/*.list || true)
  local i found
  for i in "${!paths[@]}"; do
    path=${paths[$i]}
    found=${owner[$path]:-${owner[${reals[$i]}]:-${owner[${path#/usr}]:-${owner[${reals[$i]#/usr}]:-}}}}
    if [ -z "$found" ]; then
      gap "${whats[$i]}: $path belongs to no Debian package"
    elif [ -z "${closure[$found]:-}" ]; then
      gap "${whats[$i]}: package $found is neither installed by $(basename "$setup") nor a dependency of what it installs"
    fi
  done
}

# QML modules: the imports of the QML files, then the modules their qmldir files import or depend on. The
# application's own module and those its tests register in C++ are skipped, and so is QtQml, which is built into the
# engine's library (checked with the libraries below).
qmlroot=$(qtpaths6 --query QT_INSTALL_QML)
declare -A visited=([QtQml]=1)
while read -r module; do visited[$module]=1; done < <(
  find "$build" -name qmldir -not -path '*/CMakeFiles/*' -exec sed -n 's/^module //p' {} +
  grep -rhoE 'qmlRegister[A-Za-z]*(<[^>]*>)?\([^"]*"[A-Za-z][A-Za-z0-9_.]*"' --include='*.cpp' --include='*.h' "$repo/tests" |
    sed -E 's/.*"([^"]*)"$/\1/')
mapfile -t modules < <(grep -rhoE '^\s*import\s+[A-Za-z][A-Za-z0-9_.]*' --include='*.qml' "$repo/app" "$repo/tests" |
  awk '{print $2}' | sort -u)
: >"$work/owned"
while ((${#modules[@]})); do
  module=${modules[0]}
  modules=("${modules[@]:1}")
  [ -n "${visited[$module]:-}" ] && continue
  visited[$module]=1
  qmldir=$qmlroot/${module//.//}/qmldir
  if [ ! -f "$qmldir" ]; then
    gap "QML module $module: not installed ($qmldir is missing)"
    continue
  fi
  printf '%s\tQML module %s\n' "$qmldir" "$module" >>"$work/owned"
  mapfile -t -O "${#modules[@]}" modules < <(sed -nE 's/^(optional )?(import|depends) ([A-Za-z][A-Za-z0-9_.]*).*/\3/p' "$qmldir")
done
owners

# Shared libraries: what the dynamic loader finds for every program and library built in the build tree (the
# host program, the application library, the test programs, the local backend); the tree's own are not packaged.
: >"$work/owned"
mapfile -t -d '' binaries < <(find "$build" -path '*/CMakeFiles' -prune -o -type f -executable -print0)
elves=()
for binary in "${binaries[@]}"; do
  IFS= read -r -n 4 magic <"$binary" || true
  [ "$magic" = $'\x7fELF' ] && elves+=("$binary")
done
# Programs that need the same libraries directly load the same ones: the loader lists one of each kind, read in one
# pass over their dynamic sections ("<file>:  file format ..." then "NEEDED <library>" lines).
declare -A kinds=()
kind() { if [ -n "$file" ]; then kinds[$needed]=$file; fi; }
file=""
needed=""
while IFS= read -r line; do
  case $line in
    /*": "*"file format"*)
      kind
      file=${line%%: *}
      needed=""
      ;;
    *NEEDED*) needed+=" ${line##* }" ;;
  esac
done < <( ((${#elves[@]})) && objdump -p "${elves[@]}" 2>/dev/null)
kind
elves=("${kinds[@]}")
# The loader's listing: "<file>:" and then its libraries, indented.
while IFS= read -r line; do
  case $line in
    /*:) binary=${line%:} ;;
    *"=> not found"*) gap "$(basename "$binary"): ${line%% =>*} cannot be found" ;;
    *"=> /"*)
      path=${line#*=> }
      path=${path%% (*}
      printf '%s\tlibrary %s\n' "$path" "${path##*/}" >>"$work/owned"
      ;;
    /*)
      path=${line%% (*}
      printf '%s\tlibrary %s\n' "$path" "${path##*/}" >>"$work/owned"
      ;;
  esac
done < <( ((${#elves[@]})) && ldd "${elves[@]}" 2>/dev/null | sed 's/^\s*//')
sort -u -o "$work/owned" "$work/owned"
grep -v -e "^$build/" -e "^$repo/" "$work/owned" >"$work/owned.outside" || true
mv "$work/owned.outside" "$work/owned"
owners

if ((gaps)); then
  echo "$gaps gap(s): add the packages to scripts/setup"
  exit 1
fi
echo "every QML module and shared library comes from a package scripts/setup installs"
