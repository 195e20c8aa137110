#!/usr/bin/env bash
# Starts the player on a package, ends it with SIGTERM after a random pause
# (0.05 to 3 s) and starts it again, CYCLES times; every other time the next
# start begins while the one before is still ending. Runs as a hurried user
# would: no XDG_RUNTIME_DIR, a shared temporary folder (mode 1777), core dumps
# on. Prints how many runs ended with each status; 134 is an abort, 143 a
# SIGTERM that came before the program was ready to handle it. Keeps the
# output of every run that did not end with 0 or 143, and any core file.
#
#   tools/start_stop_loop.sh [CYCLES] [PACKAGE] [PROGRAM]
#     (default 300 cycles, a fresh demo package, build/bin/qvvplayer)
#
# Runs on a private Xvfb of its own (which resets whenever its last client
# leaves, as a virtual display does), or on $DISPLAY with QVV_LOOP_DISPLAY=1.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cycles=${1:-300}
program=${3:-$root/build/bin/qvvplayer}
[[ -x $program ]] || { echo "start_stop_loop: $program is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-loop-XXXXXX")
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work/shared" "$work/home" "$work/demo"
}
trap cleanup EXIT

package=${2:-}
if [[ -z $package ]]; then
    "$root/tools/make_demo_package.sh" "$work/demo" --quick >/dev/null || exit 2
    package=$work/demo/demo.qvplayer
fi

if [[ ${QVV_LOOP_DISPLAY:-} != 1 ]]; then
    command -v Xvfb >/dev/null || { echo "start_stop_loop: Xvfb is missing" >&2; exit 2; }
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] || { echo "start_stop_loop: Xvfb did not start" >&2; exit 2; }
    export DISPLAY=":$(head -n1 "$work/display")"
fi

mkdir -p "$work/shared" "$work/home" "$work/runs"
chmod 1777 "$work/shared"
unset XDG_RUNTIME_DIR
export TMPDIR=$work/shared HOME=$work/home QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1
ulimit -c unlimited
cd "$work/runs"

declare -A counts
record() { # cycle pid
    wait "$2"
    local status=$?
    counts[$status]=$((${counts[$status]:-0} + 1))
    [[ $status == 0 || $status == 143 ]] && rm -f "out.$1"
}
previous=
previous_cycle=
for ((cycle = 1; cycle <= cycles; cycle++)); do
    "$program" "$package" >"out.$cycle" 2>&1 &
    pid=$!
    if [[ -n $previous ]]; then
        record "$previous_cycle" "$previous"
        previous=
    fi
    sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 0.05 + r % 296 / 100 }')"
    kill -TERM "$pid" 2>/dev/null
    if ((RANDOM % 2)); then
        previous=$pid
        previous_cycle=$cycle
    else
        record "$cycle" "$pid"
    fi
done
[[ -n $previous ]] && record "$previous_cycle" "$previous"

echo "start_stop_loop: $cycles cycles on display $DISPLAY"
for status in "${!counts[@]}"; do
    echo "status $status: ${counts[$status]}"
done
if compgen -G "out.*" >/dev/null || compgen -G "core*" >/dev/null; then
    echo "kept in $work/runs: $(ls | tr '\n' ' ')"
    [[ -z ${counts[134]:-} ]] || exit 1
else
    rm -rf "$work"
fi
[[ -z ${counts[134]:-} ]]
