#!/usr/bin/env bash
# Copies through the studio model's transfer jobs beside FileOperationsEngine::copyItems alone (see
# ViewModelBench.cpp): a 1 GiB file, a tree of 20,000 small files, and the same files as 20,000 items.
# Builds in a release folder, makes the data in a fresh folder under /tmp and removes it at the end; needs
# about 2.5 GiB free there. VEXO_TRANSFER_BENCH_RUNS sets the runs of each (default 7, 3 for the items;
# medians shown, each run on stderr). Takes about 15 minutes on a busy machine.
# Usage: bench/transfer.sh [build-folder] [extra benchmark flags]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/tmp/vexo-bench-build}"
shift || true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF >/dev/null
log="$(mktemp)"
cmake --build "$build" --target ViewModelBench >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
rm -f "$log"
data="$(mktemp -d /tmp/vexo-transfer-bench-XXXXXX)"
trap 'rm -rf "$data"' EXIT
echo "cores: $(nproc); file system of /tmp: $(stat -f -c %T "$data"); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
VEXO_TRANSFER_BENCH_ROOT="$data" "$build/bench/ViewModelBench" --benchmark_filter='^BM_Transfer' \
    --benchmark_counters_tabular=true "$@"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
