#!/usr/bin/env bash
# File copies side by side with `cp -a` (see FileCopyBench.cpp): a 1 GiB file, a tree of 20,000 small
# files, and the same files given one by one. Builds the benchmark in a release folder, makes the data in
# a fresh folder under /tmp and removes it at the end. Needs about 2.5 GiB free in /tmp.
# Usage: bench/copy.sh [build-folder] [extra benchmark flags]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/tmp/vexo-bench-build}"
shift || true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target FileCopyBench >/dev/null
data="$(mktemp -d /tmp/vexo-copy-bench-XXXXXX)"
trap 'rm -rf "$data"' EXIT
echo "cores: $(nproc); file system of /tmp: $(stat -f -c %T "$data")"
VEXO_COPY_BENCH_ROOT="$data" "$build/bench/FileCopyBench" "$@"
