#!/usr/bin/env bash
# Thumbnails of 12-megapixel photos at 240 pixels: the icon cache's pool beside gdk-pixbuf-thumbnailer -s 240 on
# the same files (one process per photo, as a desktop's thumbnailer service runs it, two at a time like the
# cache's two threads). Also the icon lookups of 100,000 rows. The photos are made under $VEXO_BENCH_ROOT
# (default /tmp/vexo-bench) on first use. Usage: bench/thumbnails.sh [build-folder] [photo-count]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-/tmp/vexo-bench-build}"
count="${2:-1000}"
photos="${VEXO_BENCH_ROOT:-/tmp/vexo-bench}/photos-$count"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF >/dev/null
log="$(mktemp)"
cmake --build "$build" --target vexo-icon-cache-bench >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
rm -f "$log"
echo "cores: $(nproc)"
"$build/bench/vexo-icon-cache-bench" "$photos" "$count"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
start=$(date +%s.%N)
find "$photos" -name '*.jpg' -print0 | xargs -0 -P 2 -I{} sh -c 'gdk-pixbuf-thumbnailer -s 240 "$1" "$2/$(basename "$1").png"' _ {} "$out"
end=$(date +%s.%N)
made=$(find "$out" -name '*.png' | wc -l)
echo "gdk-pixbuf-thumbnailer -s 240, two at a time: $made photos in $(echo "$end - $start" | bc -l | cut -c1-6) s:" \
  "$(echo "$made / ($end - $start)" | bc -l | cut -c1-6) photos/s"
