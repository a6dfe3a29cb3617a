#!/usr/bin/env bash
# vexotresk-cli grep beside ripgrep over the same trees, each run of ours followed by one of rg, so that a
# machine whose speed drifts (other builds, a warming cache) does not favour either; medians of both and of
# the ratio of each pair. Run it once on all processors and once under `taskset -c 0,1`.
#
#   bench/grep.sh [--bin PATH] [--runs N] [--needle TEXT] [TREE ...]
#
#   --bin PATH     the vexotresk-cli to measure (default: build/bench, then build/release, in this worktree)
#   --runs N       pairs timed per tree (default 21), after 3 pairs not counted
#   --needle TEXT  the literal to look for (default zzqqxxyy, found nowhere: every file is read whole)
#   TREE ...       the folders searched (default /usr/include /usr/share /usr/lib)
#
# rg is given what our grep does: -i -l -F --max-filesize 512K, and -uu (hidden files and ignore files are
# not our grep's rules; -uu reads more, so the ratio is against a slightly larger job). The load average is
# printed with the figures.
set -euo pipefail

usage() { sed -n '2,14s/^# \{0,1\}//p' "$0"; }

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN=""
RUNS=21
NEEDLE=zzqqxxyy
TREES=()
while (($#)); do
    case "$1" in
    --bin) BIN="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    --needle) NEEDLE="$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "bench/grep.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) TREES+=("$1"); shift ;;
    esac
done
((${#TREES[@]})) || TREES=(/usr/include /usr/share /usr/lib)
if [[ -z "$BIN" ]]; then
    for candidate in "$REPO/build/bench" "$REPO/build/release"; do
        if [[ -x "$candidate/Sources/VexoTreskCLI/vexotresk-cli" ]]; then
            BIN="$candidate/Sources/VexoTreskCLI/vexotresk-cli"
            break
        fi
    done
fi
[[ -x "$BIN" ]] || { echo "bench/grep.sh: no vexotresk-cli (build the bench preset or give --bin)" >&2; exit 2; }
command -v rg >/dev/null || { echo "bench/grep.sh: needs ripgrep (apt-get install ripgrep)" >&2; exit 2; }
command -v perl >/dev/null || { echo "bench/grep.sh: needs perl" >&2; exit 2; }

WORK="${TMPDIR:-/tmp}/vexo-grep-bench"
mkdir -p "$WORK/home"
# The CLI reads nothing of the user's, but runs with a home of its own all the same.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_CACHE_HOME="$WORK/home/.cache"
export XDG_DATA_HOME="$WORK/home/.local/share" XDG_STATE_HOME="$WORK/home/.local/state"

# Wall milliseconds of one run, its output thrown away.
millis() {
    perl -MTime::HiRes=time -e 'open(my $out, ">&", \*STDOUT) or die; open(STDOUT, ">", "/dev/null") or die;
        my $t = time; system { $ARGV[0] } @ARGV; my $ms = (time - $t) * 1000;
        printf $out "%.3f\n", $ms' "$@" 2>/dev/null
}

echo "processors: $(nproc) of $(getconf _NPROCESSORS_ONLN) · load average $(cut -d' ' -f1-3 /proc/loadavg) · $(uname -sr)"
echo
echo "| tree | ours ms | rg ms | ours ÷ rg (median of pairs) |"
echo "| --- | ---: | ---: | ---: |"
for tree in "${TREES[@]}"; do
    ours=("$BIN" grep "$NEEDLE" "$tree")
    theirs=(rg -i -l -F -uu --max-filesize 512K -- "$NEEDLE" "$tree")
    : >"$WORK/pairs.txt"
    for ((i = 0; i < RUNS + 3; i++)); do
        a=$(millis "${ours[@]}")
        b=$(millis "${theirs[@]}")
        ((i < 3)) || echo "$a $b" >>"$WORK/pairs.txt"
    done
    perl -e 'my (@a, @b, @r);
        while (<STDIN>) { my ($x, $y) = split; push @a, $x; push @b, $y; push @r, $x / $y; }
        sub median { my @s = sort { $a <=> $b } @_; my $n = @s; $n % 2 ? $s[$n / 2] : ($s[$n / 2 - 1] + $s[$n / 2]) / 2 }
        printf("| %s | %.1f | %.1f | %.2f |\n", $ARGV[0], median(@a), median(@b), median(@r));' "$tree" <"$WORK/pairs.txt"
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
