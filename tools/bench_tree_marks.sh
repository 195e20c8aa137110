#!/usr/bin/env bash
# Measures how long the window is held up while the play list tree marks the
# files of a selected event: an event of 1,000 numbered files and one of
# BENCH_ROWS (8,000), each selected in the shown tree in a process of its
# own, with the longest time the UI thread went without handling its events
# until every row showed its mark, and the ratio of the two (target: under
# 100 ms at 8,000 rows).
#
# Usage: tools/bench_tree_marks.sh [path/to/test_player]
#   default: build/bin/test_player below the repository root (the benchmark
#   is a disabled case of that test program)
#   Runs under the current DISPLAY, or starts its own Xvfb when there is none.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/bin/test_player}
rows=${BENCH_ROWS:-8000}

[[ -x $program ]] || { echo "bench_tree_marks: $program is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-marks-XXXXXX")
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap 'bench_on_exit cleanup' EXIT

if [[ -z ${DISPLAY:-} ]]; then
    command -v Xvfb >/dev/null || { echo "bench_tree_marks: no DISPLAY and no Xvfb" >&2; exit 2; }
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] || { echo "bench_tree_marks: Xvfb did not start" >&2; exit 2; }
    export DISPLAY=":$(head -n1 "$work/display")"
fi
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1

# A private home with its own settings.
mkdir -p "$work/home"
measure() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" QVV_BENCH_ROWS="$1" "$program" \
        --gtest_also_run_disabled_tests --gtest_filter='TreeMarksBenchmark.*' 2>/dev/null |
        grep -E '^(rows|longest UI stall|the selection itself|all marked after)'
}
few=$(measure 1000)
many=$(measure "$rows")
printf '%s\n\n%s\n\n' "$few" "$many"
stall() { sed -n 's/^longest UI stall: \([0-9]*\) ms$/\1/p' <<<"$1"; }
awk -v sf="$(stall "$few")" -v sm="$(stall "$many")" -v n="$rows" 'BEGIN {
    printf "longest UI stall at %d rows against 1000: %d ms against %d ms (%.2f x); target < 100 ms at %d rows: %s\n",
        n, sm, sf, (sf > 0 ? sm / sf : 0), n, (sm < 100 ? "met" : "missed")
}'
