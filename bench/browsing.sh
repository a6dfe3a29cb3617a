#!/usr/bin/env bash
# Browsing engines side by side with ls, du and find (see BrowsingBench.cpp). Builds the benchmark in a
# release folder, makes the trees under $VEXO_BENCH_ROOT (default /tmp/vexo-bench) on first use, and
# measures /usr as an extra folder-size tree. Usage: bench/browsing.sh [build-folder] [extra benchmark flags]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/tmp/vexo-bench-build}"
shift || true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF >/dev/null
log="$(mktemp)"
cmake --build "$build" --target BrowsingBench >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
rm -f "$log"
echo "cores: $(nproc)"
export VEXO_BENCH_SIZE_TREES="${VEXO_BENCH_SIZE_TREES:-/usr}"
"$build/bench/BrowsingBench" "$@"
