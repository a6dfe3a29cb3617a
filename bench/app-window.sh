#!/usr/bin/env bash
# The windowed application's start beside other file managers, each opening a folder of 100,000 files on a
# private Xvfb with openbox: the time from the start to its first window mapped, the time until the process
# settles (no CPU time used for 0.5 s) and its resident memory then. Medians of five runs, each run with a
# fresh home folder. VexoTresk runs a second time with four panes, each on a folder of as many files (the
# home's Downloads, Desktop and Documents lead to three more). The machine's load is printed before and
# after. Installs pcmanfm-qt, doublecmd-qt and dolphin when they are missing.
#
#   bench/app-window.sh [--build DIR] [--runs N] [--files N] [--only NAME]
#
#   --build DIR  the Release build of VexoTresk (default build/bench in the repository; built when missing)
#   --runs N     runs per program (default 5)
#   --files N    files in the folder (default 100000)
#   --only NAME  one program only: vexotresk, vexotresk-quad, pcmanfm-qt, doublecmd or dolphin
set -euo pipefail

usage() { sed -n '2,12s/^# \{0,1\}//p' "$0"; }

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$REPO/build/bench"
RUNS=5
FILES=100000
ONLY=""
while (($#)); do
    case "$1" in
    --build) BUILD="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    --files) FILES="$2"; shift 2 ;;
    --only) ONLY="$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "bench/app-window.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done

need=()
for package in xvfb openbox xdotool pcmanfm-qt doublecmd-qt dolphin; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || need+=("$package")
done
if ((${#need[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" >&2
fi

want() { [ -z "$ONLY" ] || [ "$ONLY" = "$1" ]; }
APP="$BUILD/Sources/VexoTreskApp/VexoTresk"
if { want vexotresk || want vexotresk-quad; } && [ ! -x "$APP" ]; then
    (cd "$REPO" && cmake --preset bench >/dev/null && cmake --build --preset bench --target VexoTresk >&2)
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vexo-app-bench-XXXXXX")"
XVFB_PID=""
WM_PID=""
cleanup() {
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    [ -s "$WORK/bus.pid" ] && kill "$(cat "$WORK/bus.pid")" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

FOLDER="$WORK/files"
make_folder() {
    mkdir -p "$1"
    python3 - "$1" "$FILES" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(os.path.join(folder, "file-%06d.txt" % i), "wb") as f:
        f.write(b"x" * (i % 97))
PY
}
make_folder "$FOLDER"
if want vexotresk-quad; then
    for other in Downloads Desktop Documents; do make_folder "$WORK/files-$other"; done
fi

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$WORK/display")"
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
# One private session bus for every run: a program started into the background keeps it.
DBUS_SESSION_BUS_ADDRESS="$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$WORK/bus.pid")"
export DBUS_SESSION_BUS_ADDRESS
sleep 0.5

# One run: prints "<mapped ms> <settled ms> <rss MiB>".
measure() {
    local name="$1"; shift
    local home="$WORK/home-$name-$RANDOM"
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    if [ "$name" = "VexoTresk-quad" ]; then
        # Four panes: the first on the folder given, the others at the home's Downloads, Desktop and
        # Documents, each leading to a folder of as many files.
        for other in Downloads Desktop Documents; do ln -s "$WORK/files-$other" "$home/$other"; done
        mkdir -p "$home/.local/share/Vexora/VexoTresk"
        printf '%s' '{"settings":{"defaultLayout":"quad"},"favorites":[],"workspaces":[],"shelfPaths":[],"recentFolderPaths":[],"customTemplates":[]}' \
            >"$home/.local/share/Vexora/VexoTresk/state.json"
    fi
    local start pid window mapped
    start=$(date +%s%N)
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" \
        "$@" >"$WORK/$name.log" 2>&1 &
    local launcher=$!
    mapped=""
    for _ in $(seq 3000); do
        # By title, or by class where the title misleads: no form of Dolphin's title is matched by
        # xdotool's name search.
        window=$(xdotool search --onlyvisible ${SEARCH:---name} "$NAME_PATTERN" 2>/dev/null | head -n 1 || true)
        if [ -n "$window" ]; then
            mapped=$(( ($(date +%s%N) - start) / 1000000 ))
            break
        fi
        sleep 0.01
    done
    pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
    # A window without _NET_WM_PID belongs to the program started.
    [ -n "$mapped" ] && [ -z "$pid" ] && pid=$launcher
    if [ -z "$mapped" ] || [ -z "$pid" ]; then
        echo "nan nan nan"
        kill -TERM "$launcher" 2>/dev/null || true
        return
    fi
    printf '%s ' "$mapped"
    # Settled: the process's CPU time has not moved for 0.5 s.
    python3 - "$pid" "$start" <<'PY'
import os, sys, time
pid, start = int(sys.argv[1]), int(sys.argv[2])
def cpu():
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])
last, changed = cpu(), time.time_ns()
while time.time_ns() - changed < 500_000_000 and time.time_ns() - start < 60_000_000_000:
    time.sleep(0.02)
    now = cpu()
    if now != last:
        last, changed = now, time.time_ns()
rss = 0
with open("/proc/%d/status" % pid) as f:
    for line in f:
        if line.startswith("VmRSS:"):
            rss = int(line.split()[1]) / 1024
print((changed - start) // 1_000_000, "%.0f" % rss)
PY
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
    kill -KILL "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

run_program() {
    local label="$1"; shift
    local mappedList="" settledList="" rssList=""
    for _ in $(seq "$RUNS"); do
        local mapped settled rss
        read -r mapped settled rss < <( { measure "$label" "$@" | tr '\n' ' '; echo; } )
        mappedList+="$mapped"$'\n'
        settledList+="$settled"$'\n'
        rssList+="$rss"$'\n'
    done
    printf '| %-22s | %10s | %10s | %8s |\n' "$label" \
        "$(printf '%s' "$mappedList" | median)" "$(printf '%s' "$settledList" | median)" \
        "$(printf '%s' "$rssList" | median)"
}

echo "Folder of $FILES files, medians of $RUNS runs ($(nproc) cores, Xvfb + openbox)"
echo "Load before: $(cat /proc/loadavg)"
echo
printf '| %-22s | %10s | %10s | %8s |\n' "program" "mapped ms" "settled ms" "RSS MiB"
printf '|%s|%s|%s|%s|\n' "------------------------" "------------" "------------" "----------"
if want vexotresk; then NAME_PATTERN='^VexoTresk — by Vexora$' run_program "VexoTresk" "$APP" "$FOLDER"; fi
if want vexotresk-quad; then NAME_PATTERN='^VexoTresk — by Vexora$' run_program "VexoTresk-quad" "$APP" "$FOLDER"; fi
if want pcmanfm-qt; then NAME_PATTERN='^files' run_program "PCManFM-Qt $(dpkg-query -W -f='${Version}' pcmanfm-qt | cut -d- -f1)" pcmanfm-qt "$FOLDER"; fi
if want doublecmd; then NAME_PATTERN='Double Commander' run_program "Double Commander $(dpkg-query -W -f='${Version}' doublecmd-qt | cut -d- -f1)" doublecmd --no-splash "$FOLDER"; fi
if want dolphin; then SEARCH='--class' NAME_PATTERN='^dolphin$' run_program "Dolphin $(dpkg-query -W -f='${Version}' dolphin | cut -d: -f2 | cut -d- -f1)" dolphin --new-window "$FOLDER"; fi
echo
echo "Load after: $(cat /proc/loadavg)"
