#!/usr/bin/env bash
# Builds what playing needs (the executable and its plug-ins, not the tests) and starts the menu
# (in a window, or in the terminal without a display).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target farnglocke
exec build/farnglocke "$@"
