#!/usr/bin/env bash
# Suite command bus latency, sender to receiver's handler, over a private session bus and over the mailbox
# watch alone (see tools/vexo-suite-bus-bench.cpp). Usage: bench/suite-bus.sh [build-folder] [commands]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/tmp/vexo-bench-build}"
count="${2:-300}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target vexo-suite-bus-bench >/dev/null
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox"/{home,data,runtime}
chmod 700 "$sandbox/runtime"
env HOME="$sandbox/home" XDG_DATA_HOME="$sandbox/data" XDG_RUNTIME_DIR="$sandbox/runtime" TMPDIR="$sandbox" \
  dbus-run-session -- "$build/bench/vexo-suite-bus-bench" "$count"
