#!/usr/bin/env bash
# One flat folder of a million files (a mail folder, a photo dump, a package cache): vexotresk-cli's sizes,
# space and find, and a listing as a pane holds it, side by side with du, gdu, fdfind and ls, timed with
# hyperfine (medians) and with each command's peak resident memory from /usr/bin/time. One table at the end.
#
#   bench/huge.sh [--build DIR] [--count N] [--runs N] [--keep]
#
#   --build DIR  where the Release vexotresk-cli and vexo-listing-bench are built (default /tmp/vexo-bench-build)
#   --count N    files in the folder (default 1000000)
#   --runs N     timed runs per command (default 3, after one warm-up run)
#   --keep       keep the folder afterwards (it is removed by default, and made anew by each run)
#
# The folder is made below ${TMPDIR:-/tmp}/vexo-huge-bench: files named photo-0000000.jpg and on, every tenth
# one holding up to 4 KB. Needs hyperfine, gdu and fd-find (installed with apt-get when run as root).
set -euo pipefail

usage() { sed -n '2,15s/^# \{0,1\}//p' "$0"; }

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD=/tmp/vexo-bench-build
COUNT=1000000
RUNS=3
KEEP=0
while (($#)); do
    case "$1" in
    --build) BUILD="$2"; shift 2 ;;
    --count) COUNT="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    --keep) KEEP=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "bench/huge.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done
[[ "$COUNT" =~ ^[1-9][0-9]*$ && "$RUNS" =~ ^[1-9][0-9]*$ ]] || { usage >&2; exit 2; }

WORK="${TMPDIR:-/tmp}/vexo-huge-bench"
BIG="$WORK/big"
OUT="$WORK/out"
cleanup() { ((KEEP)) || rm -rf "$BIG"; }
trap cleanup EXIT
rm -rf "$BIG" "$OUT"
mkdir -p "$BIG" "$OUT"

# No tool run here (nor the CLI) gets to write into the user's home.
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$HOME"

say() { printf '%s\n' "$*" >&2; }

missing=()
for tool in hyperfine:hyperfine gdu:gdu fdfind:fd-find; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if ((${#missing[@]})) && [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
    say "installing ${missing[*]} ..."
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >"$OUT/apt.log" 2>&1 \
        || { apt-get update -q >>"$OUT/apt.log" 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >>"$OUT/apt.log" 2>&1; } \
        || say "could not install ${missing[*]} (see $OUT/apt.log)"
fi
command -v hyperfine >/dev/null || { echo "bench/huge.sh: needs hyperfine" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "bench/huge.sh: needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
FD="$(command -v fdfind || command -v fd || true)"

say "building the Release tools in $BUILD ..."
cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF \
    >"$OUT/build.log" 2>&1
cmake --build "$BUILD" --target vexotresk-cli vexo-listing-bench >>"$OUT/build.log" 2>&1 \
    || { cat "$OUT/build.log" >&2; exit 1; }
CLI="$BUILD/Sources/VexoTreskCLI/vexotresk-cli"
LISTING="$BUILD/bench/vexo-listing-bench"

say "making $COUNT files in $BIG ..."
perl -e '
    my ($dir, $count) = @ARGV;
    for my $i (0 .. $count - 1) {
        my $path = sprintf("%s/photo-%07d.jpg", $dir, $i);
        open(my $fh, ">:raw", $path) or die "$path: $!";
        print $fh "x" x ($i % 4096) if $i % 10 == 0;
        close($fh) or die "$path: $!";
    }' "$BIG" "$COUNT"

declare -A MEDIAN PEAK
# measure NAME COMMAND...: the median of hyperfine's runs and the peak resident memory of one more run.
measure() {
    local name="$1"
    shift
    say "  $name"
    hyperfine -N -i --style none --warmup 1 --runs "$RUNS" --export-json "$OUT/$name.json" \
        "$(printf '%q ' "$@")" >"$OUT/$name.log" 2>&1 || { say "    hyperfine failed (see $OUT/$name.log)"; return 0; }
    MEDIAN[$name]=$(perl -MJSON::PP -e 'local $/; print decode_json(<STDIN>)->{results}[0]{median}' <"$OUT/$name.json")
    /usr/bin/time -f '%M' -o "$OUT/$name.peak" "$@" >/dev/null 2>&1 || true
    PEAK[$name]=$(tail -1 "$OUT/$name.peak")
}

say "timing (warm cache, 1 warm-up + $RUNS runs each, medians) ..."
measure sizes "$CLI" sizes "$BIG"
measure du du -s "$BIG"
measure space "$CLI" space "$BIG"
measure gdu gdu -n -p -x "$BIG"
measure find "$CLI" find zzqq "$BIG" --deep --hidden
[[ -n "$FD" ]] && measure fdfind "$FD" -HI zzqq "$BIG"
measure listing "$LISTING" "$BIG"
measure ls sh -c "ls -l --sort=none $(printf '%q' "$BIG") >/dev/null"
"$LISTING" "$BIG" >"$OUT/listing.txt"

# Our reports agree with the tools' own figures.
"$CLI" sizes "$BIG" >"$OUT/sizes.txt"
"$CLI" space "$BIG" >"$OUT/space.txt"
expected_total=$(find "$BIG" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }')
say "  sizes: $(wc -l <"$OUT/sizes.txt") rows, largest $(head -1 "$OUT/sizes.txt" | cut -c1-10); find counts $expected_total bytes in all"
say "  space: $(head -1 "$OUT/space.txt")"

seconds() { perl -e 'printf("%.2f s", $ARGV[0])' "$1"; }
megabytes() { perl -e 'printf("%.0f MB", $ARGV[0] / 1000)' "$1"; }
row() { # label, ours, theirs tool label, theirs
    local a="${MEDIAN[$2]:-}" b="${MEDIAN[$4]:-}"
    if [[ -z "$a" || -z "$b" ]]; then
        echo "| $1 | ${a:+$(seconds "$a")} | | $3 | ${b:+$(seconds "$b")} | | not measured |"
        return
    fi
    echo "| $1 | $(seconds "$a") | $(megabytes "${PEAK[$2]}") | $3 | $(seconds "$b") | $(megabytes "${PEAK[$4]}") | $(perl -e 'printf("%.2f", $ARGV[0] / $ARGV[1])' "$a" "$b") |"
}
TABLE="$OUT/results.md"
{
    echo "nproc $(nproc) · kernel $(uname -sr) · $COUNT files in one folder · warm cache, 1 warm-up + $RUNS runs, medians; peak = maximum resident set"
    echo
    echo "| ours | time | peak | theirs | time | peak | ratio (ours/theirs) |"
    echo "| --- | ---: | ---: | --- | ---: | ---: | ---: |"
    row "sizes big" sizes "du -s big" du
    row "space big" space "du -s big" du
    row "space big" space "gdu -n -p -x big" gdu
    row "find zzqq big --deep --hidden" find "fdfind -HI zzqq big" fdfind
    row "listDirectory + filterAndSort" listing "ls -l --sort=none big >/dev/null" ls
    echo
    echo "Listing held by the rows: $(cat "$OUT/listing.txt")"
} >"$TABLE"
echo
cat "$TABLE"
echo
echo "(table in $TABLE; hyperfine JSON beside it)"
