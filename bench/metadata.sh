#!/usr/bin/env bash
# Metadata engines side by side with md5sum/sha1sum/sha256sum, rdfind and jdupes (see MetadataBench.cpp).
# Builds the benchmark in a release folder, makes the 512 MiB file and the duplicate tree under
# $VEXO_BENCH_ROOT (default /tmp/vexo-bench) on first use, and searches /usr as an extra duplicate tree.
# Needs rdfind and jdupes (apt-get install rdfind jdupes). Usage: bench/metadata.sh [build-folder] [extra benchmark flags]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/tmp/vexo-bench-build}"
shift || true
for tool in rdfind jdupes md5sum sha1sum sha256sum; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target MetadataBench >/dev/null
echo "cores: $(nproc)"
export VEXO_BENCH_DUPLICATE_TREES="${VEXO_BENCH_DUPLICATE_TREES:-/usr}"
"$build/bench/MetadataBench" "$@"
