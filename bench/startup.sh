#!/usr/bin/env bash
# Whole-process start-up: vexotresk-cli's shortest commands and a program that only links the engine library,
# beside fdfind, rg and sha256sum, timed with hyperfine (medians), with the dynamic loader's own figures; and
# a content search over /usr/include beside rg with the same size cap, where start-up is a good part of it.
#
#   bench/startup.sh [--build DIR] [--runs N]
#
#   --build DIR  where the Release vexotresk-cli and vexo-startup-probe are built (default /tmp/vexo-bench-build)
#   --runs N     timed runs per command (default 200, after 20 warm-up runs)
set -euo pipefail

usage() { sed -n '2,9s/^# \{0,1\}//p' "$0"; }

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD=/tmp/vexo-bench-build
RUNS=200
while (($#)); do
    case "$1" in
    --build) BUILD="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "bench/startup.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done
command -v hyperfine >/dev/null || { echo "bench/startup.sh: needs hyperfine" >&2; exit 2; }

WORK="${TMPDIR:-/tmp}/vexo-startup-bench"
mkdir -p "$WORK"
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$HOME"

cmake -S "$REPO" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_BENCH=ON -DVEXO_BUILD_TESTS=OFF \
    >"$WORK/build.log" 2>&1
cmake --build "$BUILD" --target vexotresk-cli vexo-startup-probe >>"$WORK/build.log" 2>&1 \
    || { cat "$WORK/build.log" >&2; exit 1; }
CLI="$BUILD/Sources/VexoTreskCLI/vexotresk-cli"
PROBE="$BUILD/bench/vexo-startup-probe"
TINY="$WORK/tiny"
printf 'tiny\n' >"$TINY"
FD="$(command -v fdfind || command -v fd || true)"

commands=(-n "vexotresk-cli version" "$CLI version" -n "vexotresk-cli hash tiny" "$CLI hash $TINY"
    -n "engine probe" "$PROBE" -n "sha256sum tiny" "sha256sum $TINY")
[[ -n "$FD" ]] && commands+=(-n "fdfind --version" "$FD --version")
command -v rg >/dev/null && commands+=(-n "rg --version" "rg --version")
NEEDLE=zzqqxxyy # found nowhere: every file is read whole
if [[ -d /usr/include ]] && command -v rg >/dev/null; then
    commands+=(-n "vexotresk-cli grep /usr/include" "$CLI grep $NEEDLE /usr/include"
        -n "rg /usr/include" "rg -i -l -F -uu --max-filesize 512K $NEEDLE /usr/include")
fi
# rg ends with 1 when it finds nothing.
hyperfine -N -i --style basic --warmup 20 --runs "$RUNS" --export-json "$WORK/startup.json" "${commands[@]}" \
    >"$WORK/hyperfine.log" 2>&1 || { cat "$WORK/hyperfine.log" >&2; exit 1; }

echo "nproc $(nproc) · kernel $(uname -sr) · $RUNS runs after 20 warm-up runs, medians"
echo
echo "| command | median | min |"
echo "| --- | ---: | ---: |"
perl -MJSON::PP -e 'local $/; my $doc = decode_json(<STDIN>);
    printf("| %s | %.1f ms | %.1f ms |\n", $_->{command}, $_->{median} * 1000, $_->{min} * 1000) for @{$doc->{results}};' \
    <"$WORK/startup.json"
echo
echo "| ours | theirs | ratio of medians |"
echo "| --- | --- | ---: |"
perl -MJSON::PP -e 'local $/; my $doc = decode_json(<STDIN>);
    my %median = map { $_->{command} => $_->{median} } @{$doc->{results}};
    for (["vexotresk-cli version", "fdfind --version"], ["vexotresk-cli hash tiny", "sha256sum tiny"],
         ["vexotresk-cli grep /usr/include", "rg /usr/include"]) {
        my ($ours, $theirs) = @$_;
        printf("| %s | %s | %.2f |\n", $ours, $theirs, $median{$ours} / $median{$theirs})
            if $median{$ours} && $median{$theirs};
    }' <"$WORK/startup.json"
echo
echo "Shared libraries and relocations the loader processes:"
for program in "$CLI" "$PROBE"; do
    stats=$(LD_DEBUG=statistics "$program" version 2>&1 >/dev/null | sed -n 's/^[[:space:]]*[0-9]*:[[:space:]]*//p')
    echo "- $(basename "$program"): $(ldd "$program" | wc -l) objects; $(sed -n 's/^number of relative relocations: //p' <<<"$stats") relative and $(sed -n 's/^number of relocations: //p' <<<"$stats") symbol relocations"
done
