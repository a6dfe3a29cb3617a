#!/usr/bin/env bash
# Name and content search side by side with fd, GNU find, ripgrep and grep, on a generated tree and on /usr.
#
#   bench/search.sh [--bin PATH] [--tree DIR] [--regenerate] [--runs N]
#
# --bin is the vexo-search-bench driver (bench/tools/vexo-search-bench.cpp, built in Release); by default
# $VEXO_SEARCH_BENCH, then vexo-search-bench on the PATH. The tree (about 200,000 files: sources, documents,
# binaries, hidden folders and noise folders such as node_modules, .git, target and .cache) is generated once
# under /tmp/vexo-search-bench/tree, always with the same names and contents. Needs hyperfine, fd-find and
# ripgrep (apt-get install hyperfine fd-find ripgrep). Timings go to /tmp/vexo-search-bench/*.md; the result
# sets of each pair of tools are compared and every difference is printed.
set -euo pipefail

BIN="${VEXO_SEARCH_BENCH:-$(command -v vexo-search-bench || true)}"
BASE=/tmp/vexo-search-bench
TREE="$BASE/tree"
REGENERATE=0
RUNS=10
while (($#)); do
    case "$1" in
    --bin) BIN="$2"; shift 2 ;;
    --tree) TREE="$2"; shift 2 ;;
    --regenerate) REGENERATE=1; shift ;;
    --runs) RUNS="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[[ -x "$BIN" ]] || { echo "vexo-search-bench driver not found (use --bin)" >&2; exit 2; }
FD="$(command -v fdfind || command -v fd || true)"
for tool in "$FD" "$(command -v rg || true)" "$(command -v hyperfine || true)"; do
    [[ -n "$tool" ]] || { echo "needs hyperfine, fd-find and ripgrep" >&2; exit 2; }
done
mkdir -p "$BASE"

# ---- The tree

WORDS=(alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa
    quebec romeo sierra tango uniform victor whiskey xray yankee zulu)
EXTS=(c h py js md txt)
BODY=$(for i in 1 2 3 4 5 6 7 8; do
    printf 'Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor %d.\n' "$i"
done)
NEEDLES=(Quokka QUOKKA quokka)

generate() {
    echo "generating $TREE ..." >&2
    rm -rf "$TREE"
    mkdir -p "$TREE"
    local n=0 p m f k name ext dir
    for ((p = 0; p < 100; p++)); do
        local project="$TREE/projects/p$p"
        for ((m = 0; m < 10; m++)); do
            dir="$project/src/m$m"
            mkdir -p "$dir"
            for ((f = 0; f < 60; f++)); do
                n=$((n + 1))
                ext=${EXTS[$(((p + m + f) % 6))]}
                name="${WORDS[$(((p * 7 + m * 3 + f) % 26))]}_${p}_${m}_${f}"
                ((n % 97 == 0)) && name="${NEEDLES[$((n % 3))]}_$name"
                if ((n % 53 == 0)); then
                    printf '/* %s %d.%d */\n%s\nTODO: feed the %s %d\n' "$name" "$p" "$m" "$BODY" "${NEEDLES[$((n % 3))]}" "$n" \
                        >"$dir/$name.$ext"
                else
                    printf '/* %s %d.%d */\n%s\n' "$name" "$p" "$m" "$BODY" >"$dir/$name.$ext"
                fi
            done
        done
        for ((k = 0; k < 20; k++)); do
            dir="$project/node_modules/pkg$k/lib"
            mkdir -p "$dir"
            for ((f = 0; f < 30; f++)); do
                if (((k + f) % 41 == 0)); then
                    printf 'module.exports = "quokka %d";\n' "$f" >"$dir/index$f.js"
                else
                    printf 'module.exports = %d;\n' "$f" >"$dir/index$f.js"
                fi
            done
        done
        for ((k = 0; k < 30; k++)); do
            dir="$project/.git/objects/$k"
            mkdir -p "$dir"
            for ((f = 0; f < 10; f++)); do printf 'blob %d quokka\n' "$f" >"$dir/obj$f"; done
        done
        dir="$project/target/debug/build"
        mkdir -p "$dir"
        for ((f = 0; f < 200; f++)); do printf '\177ELF\0\0\0quokka_%d' "$f" >"$dir/unit$f.o"; done
        mkdir -p "$project/.cache"
        for ((f = 0; f < 100; f++)); do printf 'cache %d quokka\n' "$f" >"$project/.cache/entry$f"; done
    done
    mkdir -p "$TREE/photos" "$TREE/docs" "$TREE/big"
    for ((f = 0; f < 2000; f++)); do printf '\211PNG\r\n\032\n\0\0\0\rIHDR quokka %d' "$f" >"$TREE/photos/img$f.png"; done
    for ((f = 0; f < 5000; f++)); do
        if ((f % 37 == 0)); then
            printf '# Note %d\n\n%s\nThe quokka is a small marsupial.\n' "$f" "$BODY" >"$TREE/docs/note$f.md"
        else
            printf '# Note %d\n\n%s\n' "$f" "$BODY" >"$TREE/docs/note$f.md"
        fi
    done
    for ((k = 0; k < 10; k++)); do
        mkdir -p "$TREE/.config/app$k"
        for ((f = 0; f < 100; f++)); do printf 'key=%d quokka\n' "$f" >"$TREE/.config/app$k/settings$f.conf"; done
    done
    # Larger than the content search's 524,288-byte cap, with the needle at the end.
    for ((f = 0; f < 5; f++)); do
        { for ((k = 0; k < 1200; k++)); do printf '%s\n' "$BODY"; done; echo "quokka"; } >"$TREE/big/log$f.txt"
    done
    mkfifo "$TREE/docs/pipe"
    ln -s ../docs "$TREE/projects/docs-link"
    touch "$TREE/.generated"
}

if ((REGENERATE)) || [[ ! -e "$TREE/.generated" ]]; then
    generate
fi

echo "machine: $(nproc) processors; $(uname -sr)"
echo "tree: $(find "$TREE" | wc -l) entries"
echo

# ---- Result sets

# Sorted absolute paths without a trailing "/".
normalize() { sed -e 's#/$##' | sort; }

compare() { # label, file A, file B
    local a b
    a=$(wc -l <"$2")
    b=$(wc -l <"$3")
    if cmp -s "$2" "$3"; then
        echo "  $1: same $a results"
    else
        echo "  $1: $a vs $b results; differences (< first, > second):"
        diff "$2" "$3" | grep "^[<>]" | head -20 | sed "s/^/    /" || true
    fi
}

timing() { # name, then commands
    local name="$1"
    shift
    hyperfine --style basic --warmup 2 --runs "$RUNS" -N --export-markdown "$BASE/$name.md" "$@" 2>/dev/null \
        | grep -E '^(Benchmark|  Time|Summary|  .* (faster|±))' || true
    echo
}

SKIPPED='{.git,node_modules,.build,DerivedData,Pods,.venv,__pycache__,vendor,.cache,Caches,Cache,Code Cache,GPUCache,GrShaderCache,GraphiteDawnCache,CoreSimulator}'
GREP_EXCLUDES=(--exclude-dir=.git --exclude-dir=node_modules --exclude-dir=.build --exclude-dir=DerivedData
    --exclude-dir=Pods --exclude-dir=.venv --exclude-dir=__pycache__ --exclude-dir=vendor --exclude-dir=.cache
    --exclude-dir=Caches --exclude-dir=Cache "--exclude-dir=Code Cache" --exclude-dir=GPUCache
    --exclude-dir=GrShaderCache --exclude-dir=GraphiteDawnCache --exclude-dir=CoreSimulator
    '--exclude-dir=.*' '--exclude=.*')

name_sets() { # root, our query, fd arguments..., --, find arguments...
    local root="$1" query="$2"
    shift 2
    local fd_args=() find_args=()
    while [[ "$1" != "--" ]]; do fd_args+=("$1"); shift; done
    shift
    find_args=("$@")
    "$BIN" name "$root" "$query" --hidden --noise --packages | normalize >"$BASE/ours.txt"
    "$FD" "${fd_args[@]}" | normalize >"$BASE/fd.txt"
    find "${find_args[@]}" | normalize >"$BASE/find.txt"
    compare "vexo vs fd" "$BASE/ours.txt" "$BASE/fd.txt"
    compare "vexo vs find" "$BASE/ours.txt" "$BASE/find.txt"
}

echo "== Name search: substring, whole tree, hidden and ignored files included, case-insensitive"
name_sets "$TREE" quokka -H -I -i -F quokka "$TREE" -- "$TREE" -mindepth 1 -iname '*quokka*'
timing name-tree-substring \
    -n vexo "$BIN name $TREE quokka --hidden --noise --packages" \
    -n fd "$FD -H -I -i -F quokka $TREE" \
    -n find "find $TREE -mindepth 1 -iname *quokka*"

echo "== Name search: wildcard *.md, whole tree"
name_sets "$TREE" '*.md' -H -I -i -g '*.md' "$TREE" -- "$TREE" -mindepth 1 -iname '*.md'
timing name-tree-glob \
    -n vexo "$BIN name $TREE *.md --hidden --noise --packages" \
    -n fd "$FD -H -I -i -g *.md $TREE" \
    -n find "find $TREE -mindepth 1 -iname *.md"

echo "== Name search: depth 5 below the root (folders 4 deep read) and a cap of 500 results"
"$BIN" name "$TREE" alpha --hidden --noise --packages --max-depth 4 --max-results 500 | normalize >"$BASE/ours.txt"
"$FD" -H -I -i -F --max-depth 5 --max-results 500 alpha "$TREE" | normalize >"$BASE/fd.txt"
echo "  vexo $(wc -l <"$BASE/ours.txt") results, fd $(wc -l <"$BASE/fd.txt") (which 500 depends on the walk order)"
timing name-tree-capped \
    -n vexo "$BIN name $TREE alpha --hidden --noise --packages --max-depth 4 --max-results 500" \
    -n fd "$FD -H -I -i -F --max-depth 5 --max-results 500 alpha $TREE"

echo "== Name search: /usr, substring with many matches (every match gets a full row: status, tags, type)"
name_sets /usr python -H -I -i -F python /usr -- /usr -mindepth 1 -iname '*python*'
timing name-usr \
    -n vexo "$BIN name /usr python --hidden --noise --packages" \
    -n fd "$FD -H -I -i -F python /usr" \
    -n find "find /usr -mindepth 1 -iname *python*"

echo "== Name search: /usr, wildcard *.conf"
name_sets /usr '*.conf' -H -I -i -g '*.conf' /usr -- /usr -mindepth 1 -iname '*.conf'
timing name-usr-glob \
    -n vexo "$BIN name /usr *.conf --hidden --noise --packages" \
    -n fd "$FD -H -I -i -g *.conf /usr" \
    -n find "find /usr -mindepth 1 -iname *.conf"

content_sets() { # root, literal
    "$BIN" content "$1" "$2" | normalize >"$BASE/ours.txt"
    rg -i -l -F --max-filesize 524288 -g "!$SKIPPED" -- "$2" "$1" | normalize >"$BASE/rg.txt" || true
    grep -rIil -F "${GREP_EXCLUDES[@]}" -- "$2" "$1" | normalize >"$BASE/grep.txt" || true
    compare "vexo vs rg" "$BASE/ours.txt" "$BASE/rg.txt"
    compare "vexo vs grep" "$BASE/ours.txt" "$BASE/grep.txt"
}

content_timing() { # name, root, literal
    timing "$1" \
        -n vexo "$BIN content $2 $3" \
        -n rg "rg -i -l -F --max-filesize 524288 -g $(printf '%q' "!$SKIPPED") -- $3 $2" \
        -n grep "grep -rIil -F $(printf '%q ' "${GREP_EXCLUDES[@]}")-- $3 $2"
}

echo "== Content search: literal, generated tree (hidden files and noise folders left out by every tool)"
content_sets "$TREE" quokka
content_timing content-tree "$TREE" quokka

for root in /usr/share /usr/include; do
    echo "== Content search: literal, $root"
    content_sets "$root" deprecated
    content_timing "content-$(basename "$root")" "$root" deprecated
done
