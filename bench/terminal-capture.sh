#!/usr/bin/env bash
# The studio model's one-line shell under `yes` (see tools/vexo-terminal-capture-bench.cpp): resident memory of
# the application's process stays within 1 MiB of its start while the output is drained and dropped, and Stop
# ends the command.
#   bench/terminal-capture.sh [build-folder] [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/tmp/vexo-bench-build}"
seconds="${2:-10}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target vexo-terminal-capture-bench >/dev/null
"$build/bench/vexo-terminal-capture-bench" "$seconds"
