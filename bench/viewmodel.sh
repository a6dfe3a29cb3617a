#!/usr/bin/env bash
# The pane's main-thread costs on a 100,000-entry folder beside the engine's one-off filter-and-sort (see
# ViewModelBench.cpp). Builds in a release folder; the folder is made under $VEXO_BENCH_ROOT on first use.
# It also runs the copies through the transfer jobs (their data made in a folder under /tmp, removed at
# exit); bench/transfer.sh runs those alone.
# Usage: bench/viewmodel.sh [build-folder] [extra benchmark flags]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/tmp/vexo-bench-build}"
shift || true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF >/dev/null
log="$(mktemp)"
cmake --build "$build" --target ViewModelBench >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
rm -f "$log"
echo "cores: $(nproc)"
"$build/bench/ViewModelBench" "$@"
