#!/usr/bin/env bash
# Folder comparison side by side with `diff -rq` and `rsync -n`, on two generated trees of about 50,000 files.
#
#   bench/diff.sh [--bin PATH] [--regenerate] [--runs N]
#
# --bin is the vexo-diff-bench driver (bench/tools/vexo-diff-bench.cpp, built in Release); by default
# $VEXO_DIFF_BENCH, then vexo-diff-bench on the PATH. The trees are generated once under /tmp/vexo-diff-bench,
# always with the same names, contents and modification times: the right tree is a copy of the left one
# (`cp -a`) with these changes, each on a fixed set of files in every shared folder:
#   removed           files only on the left, and folders only on the left (top level and nested)
#   added             files only on the right, and folders only on the right (top level and nested)
#   grown             a line appended, same modification time             (size differs)
#   rewritten         same size, other content, 5 s newer                  (size+date and content differ)
#   touched           same content, 5 s newer                              (only size+date sees it)
#   silent            same size, other content, same modification time     (only a content check sees it)
# Everything else is identical with equal modification times. Each side stays below the driver's cap of
# 50,000 entries (folders count too), which the application applies as well.
#
# Every tool's result set is checked against what the generator changed:
#   ours (size and date) and `rsync -rn` (size and date, its "quick check"): removed, added, grown, rewritten,
#     touched;
#   ours --hash, `diff -rq` and `rsync -rnc` (content): removed, added, grown, rewritten, silent.
# `diff -rq` names a folder only on one side once ("Only in"); its contents are added before comparing.
# Then hyperfine times each command with a warm cache. Needs hyperfine; installs rsync when missing.
set -euo pipefail
export LC_ALL=C

BIN="${VEXO_DIFF_BENCH:-$(command -v vexo-diff-bench || true)}"
BASE=/tmp/vexo-diff-bench
LEFT="$BASE/left"
RIGHT="$BASE/right"
REGENERATE=0
RUNS=10
while (($#)); do
    case "$1" in
    --bin) BIN="$2"; shift 2 ;;
    --regenerate) REGENERATE=1; shift ;;
    --runs) RUNS="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[[ -x "$BIN" ]] || { echo "vexo-diff-bench driver not found (use --bin)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 2; }
if ! command -v rsync >/dev/null; then
    ((EUID == 0)) || { echo "needs rsync (apt-get install rsync, as root)" >&2; exit 2; }
    apt-get install -y rsync >/dev/null || { apt-get update >/dev/null && apt-get install -y rsync >/dev/null; }
fi
mkdir -p "$BASE"

# ---- The trees

FOLDERS=250     # d000 ... d249; the last 5 only on the left
SHARED=245
FILES=198       # f000.txt ... f197.txt in each
T0=1700000000   # every modification time, except the newer ones at T0 + 5
BODY='Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco.'
BODIES=()
for ((k = 0; k < 12; k++)); do
    BODIES[k]=$(for ((j = 0; j <= k; j++)); do printf '%s %d\n' "$BODY" "$j"; done)
done

# Contents from 180 bytes to about 2.2 KB, depending on the folder and file number only.
write_file() { # path, folder number, file number, header word
    printf '%s %d %d\n%s\n' "$4" "$2" "$3" "${BODIES[$((($2 * 7 + $3) % 12))]}" >"$1"
}

fill_folder() { # path, folder number, file count, header word
    local f path
    mkdir -p "$1"
    for ((f = 0; f < $3; f++)); do
        printf -v path '%s/f%03d.txt' "$1" "$f"
        write_file "$path" "$2" "$f" "$4"
    done
}

# Adds "status<TAB>relative path" lines to the truth files: $1 is default, hash or both.
truth() { # which, status, relative paths...
    local which="$1" status="$2" path
    shift 2
    for path in "$@"; do
        [[ $which == hash ]] || printf '%s\t%s\n' "$status" "$path" >>"$BASE/truth-default.txt"
        [[ $which == default ]] || printf '%s\t%s\n' "$status" "$path" >>"$BASE/truth-hash.txt"
    done
}

# A folder and everything below it, as relative paths.
tree_paths() { (cd "$1" && find "$2" | sort); }

generate() {
    echo "generating $BASE ..." >&2
    rm -rf "$LEFT" "$RIGHT" "$BASE"/truth-*.txt "$BASE/.generated"
    mkdir -p "$LEFT"
    local d f name paths
    for ((d = 0; d < FOLDERS; d++)); do fill_folder "$(printf '%s/d%03d' "$LEFT" "$d")" "$d" "$FILES" file; done
    for ((d = 0; d < SHARED; d += 49)); do fill_folder "$(printf '%s/d%03d/sub' "$LEFT" "$d")" "$d" 3 file; done
    find "$LEFT" -exec touch -h -d "@$T0" {} +
    cp -a "$LEFT" "$RIGHT"
    : >"$BASE/truth-default.txt"
    : >"$BASE/truth-hash.txt"

    local removed=() grown=() rewritten=() touched=() silent=()
    for ((d = 0; d < SHARED; d++)); do
        for f in 7 107; do removed+=("$(printf 'd%03d/f%03d.txt' "$d" "$f")"); done
        for f in 13 113; do grown+=("$(printf 'd%03d/f%03d.txt' "$d" "$f")"); done
        for f in 29 129; do rewritten+=("$(printf 'd%03d/f%03d.txt' "$d" "$f")"); done
        for f in 41 141; do touched+=("$(printf 'd%03d/f%03d.txt' "$d" "$f")"); done
        for f in 53 153; do silent+=("$(printf 'd%03d/f%03d.txt' "$d" "$f")"); done
    done
    (cd "$RIGHT" && rm -- "${removed[@]}")
    truth both onlyLeft "${removed[@]}"
    for name in "${grown[@]}"; do echo "grown" >>"$RIGHT/$name"; done
    (cd "$RIGHT" && touch -d "@$T0" -- "${grown[@]}")
    truth both differentContent "${grown[@]}"
    # Same length: the header word "file" becomes "FILE" or "fiLE".
    for name in "${rewritten[@]}"; do sed -i '1s/^file/FILE/' "$RIGHT/$name"; done
    (cd "$RIGHT" && touch -d "@$((T0 + 5))" -- "${rewritten[@]}")
    truth both newerRight "${rewritten[@]}"
    (cd "$RIGHT" && touch -d "@$((T0 + 5))" -- "${touched[@]}")
    truth default newerRight "${touched[@]}"
    for name in "${silent[@]}"; do sed -i '1s/^file/fiLE/' "$RIGHT/$name"; done
    (cd "$RIGHT" && touch -d "@$T0" -- "${silent[@]}")
    truth hash differentContent "${silent[@]}"

    # Folders only on the left: the last top-level ones and the nested "sub" folders.
    local gone=()
    for ((d = SHARED; d < FOLDERS; d++)); do gone+=("$(printf 'd%03d' "$d")"); done
    for ((d = 0; d < SHARED; d += 49)); do gone+=("$(printf 'd%03d/sub' "$d")"); done
    for name in "${gone[@]}"; do
        mapfile -t paths < <(tree_paths "$LEFT" "$name")
        truth both onlyLeft "${paths[@]}"
        rm -rf "${RIGHT:?}/$name"
    done

    # Files and folders only on the right.
    local added=() made=()
    for ((d = 0; d < SHARED; d++)); do
        for f in 0 1; do
            name=$(printf 'd%03d/n%03d.txt' "$d" "$f")
            write_file "$RIGHT/$name" "$d" "$((f + 500))" new
            added+=("$name")
        done
    done
    for ((d = 0; d < 5; d++)); do
        made+=("$(printf 'e%03d' "$d")")
        fill_folder "$(printf '%s/e%03d' "$RIGHT" "$d")" "$((d + 1000))" "$FILES" new
    done
    for ((d = 1; d < SHARED; d += 49)); do
        made+=("$(printf 'd%03d/extra' "$d")")
        fill_folder "$(printf '%s/d%03d/extra' "$RIGHT" "$d")" "$d" 3 new
    done
    (cd "$RIGHT" && touch -d "@$T0" -- "${added[@]}")
    truth both onlyRight "${added[@]}"
    for name in "${made[@]}"; do
        find "$RIGHT/$name" -exec touch -h -d "@$T0" {} +
        mapfile -t paths < <(tree_paths "$RIGHT" "$name")
        truth both onlyRight "${paths[@]}"
    done
    # Folder times are no part of any verdict, but keep them reproducible as well.
    find "$LEFT" "$RIGHT" -type d -exec touch -d "@$T0" {} +
    sort -o "$BASE/truth-default.txt" "$BASE/truth-default.txt"
    sort -o "$BASE/truth-hash.txt" "$BASE/truth-hash.txt"
    touch "$BASE/.generated"
}

if ((REGENERATE)) || [[ ! -e "$BASE/.generated" ]]; then
    generate
fi

entries_left=$(find "$LEFT" -mindepth 1 | wc -l)
entries_right=$(find "$RIGHT" -mindepth 1 | wc -l)
echo "machine: $(nproc) processors; $(uname -sr); $(stat -f -c %T "$BASE") in $BASE"
echo "trees: left $entries_left entries, right $entries_right entries" \
    "($(find "$LEFT" -type f | wc -l) and $(find "$RIGHT" -type f | wc -l) files)"
if ((entries_left > 50000 || entries_right > 50000)); then
    echo "a side has more than the driver's 50,000 entries: its scan would be cut short" >&2
    exit 1
fi
echo

# ---- Result sets

compare() { # label, expected file, actual file
    local a b
    a=$(wc -l <"$2")
    b=$(wc -l <"$3")
    if cmp -s "$2" "$3"; then
        echo "  $1: same $a items"
    else
        echo "  $1: expected $a items, got $b; differences (< expected only, > reported only):"
        diff "$2" "$3" | grep "^[<>]" | head -20 | sed "s/^/    /" || true
    fi
}

paths_of() { cut -f2 "$1" | sort; }

echo "== Result sets against what the generator changed"
"$BIN" "$LEFT" "$RIGHT" --list 2>"$BASE/ours-summary.txt" | sort >"$BASE/ours.txt"
"$BIN" "$LEFT" "$RIGHT" --hash --list 2>"$BASE/ours-hash-summary.txt" | sort >"$BASE/ours-hash.txt"
echo "  ours:        $(cat "$BASE/ours-summary.txt")"
echo "  ours --hash: $(cat "$BASE/ours-hash-summary.txt")"
compare "ours (size and date), status and path" "$BASE/truth-default.txt" "$BASE/ours.txt"
compare "ours --hash, status and path" "$BASE/truth-hash.txt" "$BASE/ours-hash.txt"
paths_of "$BASE/truth-default.txt" >"$BASE/truth-default-paths.txt"
paths_of "$BASE/truth-hash.txt" >"$BASE/truth-hash-paths.txt"

# diff -rq: "Files L/x and R/x differ", "Only in L/dir: name" (a folder stands for everything below it).
status=0
diff -rq "$LEFT" "$RIGHT" >"$BASE/diff-raw.txt" || status=$?
((status <= 1)) || { echo "diff -rq failed ($status)" >&2; exit 1; }
while IFS= read -r line; do
    case "$line" in
    "Files $LEFT/"*" differ") line=${line#"Files $LEFT/"}; echo "${line%% and *}" ;;
    "Only in $LEFT"*|"Only in $RIGHT"*)
        line=${line#Only in }
        side=${line%%: *}
        root=$LEFT
        [[ $side == "$RIGHT"* ]] && root=$RIGHT
        relative="${side#"$root"}"
        relative="${relative#/}${relative:+/}${line#*: }"
        tree_paths "$root" "$relative"
        ;;
    *) echo "unexpected diff line: $line" >&2 ;;
    esac
done <"$BASE/diff-raw.txt" | sort >"$BASE/diff.txt"
compare "diff -rq, paths (content rule)" "$BASE/truth-hash-paths.txt" "$BASE/diff.txt"

# rsync -i: ">f..." sends a file, "cd..." makes a folder, "*deleting" removes; lines starting "." change
# attributes only and are left out (none are expected without -t, -p, -o, -g).
rsync_paths() {
    awk '/^\*deleting / { sub(/^\*deleting +/, ""); print; next }
         /^[<>c][fdLDS]/ { sub(/^[^ ]+ /, ""); print; next }
         { print "unexpected rsync line: " $0 > "/dev/stderr" }' | sed 's#/$##' | sort
}
rsync -rn -i --delete "$LEFT/" "$RIGHT/" | rsync_paths >"$BASE/rsync.txt"
compare "rsync -rn -i --delete, paths (size and date rule)" "$BASE/truth-default-paths.txt" "$BASE/rsync.txt"
rsync -rnc -i --delete "$LEFT/" "$RIGHT/" | rsync_paths >"$BASE/rsync-c.txt"
compare "rsync -rnc -i --delete, paths (content rule)" "$BASE/truth-hash-paths.txt" "$BASE/rsync-c.txt"
echo

# ---- Timings

echo "== Timings (hyperfine, warm cache, $RUNS runs after 2 warm-ups; diff's exit status 1 is expected)"
hyperfine --style basic --warmup 2 --runs "$RUNS" -N --ignore-failure \
    --export-csv "$BASE/times.csv" --export-markdown "$BASE/times.md" \
    -n ours "$BIN $LEFT $RIGHT" \
    -n "ours --hash" "$BIN $LEFT $RIGHT --hash" \
    -n "diff -rq" "diff -rq $LEFT $RIGHT" \
    -n "rsync -rn" "rsync -rn -i --delete $LEFT/ $RIGHT/" \
    -n "rsync -rnc" "rsync -rnc -i --delete $LEFT/ $RIGHT/" 2>/dev/null \
    | grep -E '^(Benchmark|  Time|  Range)' || true
echo

median() { # command name -> median in seconds, from hyperfine's CSV (command,mean,stddev,median,...)
    awk -F, -v name="$1" '$1 == name { print $4 }' "$BASE/times.csv"
}

echo "== Medians"
printf '%-28s %-36s %10s %10s %7s\n' "command" "outside tool" "ours" "theirs" "ratio"
row() { # our command name, their command name, their full command
    local ours theirs
    ours=$(median "$1")
    theirs=$(median "$2")
    awk -v a="$ours" -v b="$theirs" -v c="$1" -v t="$3" \
        'BEGIN { printf "%-28s %-36s %8.1f ms %7.1f ms %7.2f\n", c, t, a * 1000, b * 1000, a / b }'
}
row ours "rsync -rn" "rsync -rn -i --delete L/ R/"
row "ours --hash" "diff -rq" "diff -rq L R"
row "ours --hash" "rsync -rnc" "rsync -rnc -i --delete L/ R/"
echo
echo "full table: $BASE/times.md"
