#!/usr/bin/env bash
# Fails when a tracked C++ file is not clang-formatted or breaks the naming rules of
# .clang-tidy. Needs a configured build directory (its compile_commands.json); run after
# ./test.sh. Usage: tools/check-style.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD_DIR:-build}}
jobs=${JOBS:-6}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-style: $build/compile_commands.json is missing; configure the build first" >&2
  exit 2
fi

echo "check-style: clang-format"
git ls-files -z '*.cpp' '*.h' '*.cc' '*.hpp' | xargs -0 -P "$jobs" -n 20 clang-format --dry-run -Werror

echo "check-style: clang-tidy"
# Every project source in the compile database, none generated into the build directory.
root=$PWD
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p "$build" -j "$jobs" -quiet "^$root/(?!$build/)" >"$log" 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(error|warning):' | sort -u >&2 || cat "$log" >&2
  echo "check-style: clang-tidy found the names above" >&2
  exit 1
fi
echo "check-style: clean"
