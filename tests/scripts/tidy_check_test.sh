#!/usr/bin/env bash
# scripts/tidy on a throwaway repository: a change that drops a coroutine's task fails with the finding at each
# dropped call and none at the awaited or kept ones; with no change of a source, nothing runs. The sample is compiled
# with the flags the build gives the library's own sources (from the build's compile_commands.json).
set -euo pipefail
repo=$1
build=$2
tree=$(mktemp -d /tmp/zelmora-tidy-XXXXXX)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/build"
cp "$repo/.clang-tidy" "$tree/"
cp "$repo/scripts/tidy" "$tree/scripts/"
cd "$tree"
git init -q -b main
git -c user.name=test -c user.email=test@localhost commit -q --allow-empty -m start
git checkout -q -b change

cat >sample.cpp <<'SAMPLE'
#include <QCoroTask>

QCoro::Task<int> answer() { co_return 42; }
QCoro::Task<> work() { co_return; }

struct Screen {
  QCoro::Task<void> load() { co_return; }
  void open() { load(); }
};

QCoro::Task<> awaited() {
  co_await work();
  const int value = co_await answer();
  static_cast<void>(value);
}

QCoro::Task<> handedOn() { return work(); }

void dropped(bool now) {
  auto kept = work();
  work();
  answer();
  if (now) work();
}
SAMPLE
python3 - "$build/compile_commands.json" "$tree" <<'PY'
import json, re, sys
commands, tree = sys.argv[1], sys.argv[2]
entry = next(e for e in json.load(open(commands)) if e["file"].endswith("/app/core/detach.cpp"))
command = re.sub(r" -o \S+", "", entry["command"]).replace(entry["file"], tree + "/sample.cpp")
json.dump([{"directory": entry["directory"], "command": command, "file": tree + "/sample.cpp"}],
          open(tree + "/build/compile_commands.json", "w"))
PY

git add sample.cpp
git -c user.name=test -c user.email=test@localhost commit -q -m sample
status=0
output=$(scripts/tidy "$tree/build" 2>&1) || status=$?
echo "$output"
[ "$status" -ne 0 ]
found=$(grep -o 'sample.cpp:[0-9]*:[0-9]*: error: .*\[bugprone-unused-return-value' <<<"$output" | cut -d: -f2 | sort -n |
  tr '\n' ' ')
[ "$found" = "8 21 22 23 " ]

# The task handed on: the same change without the dropped calls passes.
sed -i -e '/^  work();$/d' -e '/^  answer();$/d' -e '/if (now) work();/d' -e 's/void open() { load(); }/QCoro::Task<> open() { return load(); }/' sample.cpp
git -c user.name=test -c user.email=test@localhost commit -q -am handed
scripts/tidy "$tree/build"

# Nothing of the sources changed since main: nothing runs.
git checkout -q main
[ -z "$(scripts/tidy "$tree/build" 2>&1)" ]
