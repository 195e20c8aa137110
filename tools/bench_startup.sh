#!/usr/bin/env bash
# Start-up benchmark: makes a package of 2,000 events x 4 cameras x 10 videos
# (empty video files and one metadata file per camera, as bench_scan does),
# then times, side by side in one run,
#   - qvvplayer: from its start until the main window is shown with the play
#     list filled (the program reports that moment when QVV_REPORT_READY is
#     set), and
#   - qvvinspect listing the same package,
# and prints both times and whether start-up <= 1.3 x qvvinspect + 0.7 s (the
# splash window's fixed fades), then where the time of the fastest start went:
# the steps the player reports with QVV_REPORT_READY, in milliseconds from
# its process's start (the library is scanned on a thread while the splash
# fades in and the windows and the engine are made).
#
#   tools/bench_startup.sh [EVENTS] [RUNS]     (default 2000 events, 5 runs)
#
# Needs a display: uses $DISPLAY, or starts a private Xvfb when Xvfb exists.
# Settings and the single-instance socket go to a private folder.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."

events=${1:-2000}
runs=${2:-5}
player=build/bin/qvvplayer
inspect=build/bin/qvvinspect
[[ -x $player && -x $inspect ]] || { echo "bench_startup: build qvvplayer and qvvinspect first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-startup-XXXXXX")
. tools/bench_display.sh
cleanup() {
    [[ -n $bench_xvfb_pid ]] && kill "$bench_xvfb_pid" 2>/dev/null || true
    rm -rf -- "$work"
}
trap 'bench_on_exit cleanup' EXIT

bench_use_display "$work" || { echo "bench_startup: no display and no Xvfb" >&2; exit 1; }

echo "Generating $events events x 4 cameras x 10 videos..."
package=$work/package
metadata='<?xml version="1.0"?>
<recording>
  <stream num="1" audio-left="Officer" audio-right="Dash"/>
</recording>'
for ((e = 0; e < events; e++)); do
    printf -v event '%s/Event%04d' "$package" "$e"
    for c in 1 2 3 4; do
        printf '%s/%s\n' "$event" "$c"
    done
done | xargs mkdir -p
for ((e = 0; e < events; e++)); do
    printf -v event '%s/Event%04d' "$package" "$e"
    for c in 1 2 3 4; do
        printf '%s\n' "$metadata" >"$event/$c/metadata.xml"
        for v in 0 1 2 3 4 5 6 7 8 9; do
            printf '%s/%s/CAR%04d_20150612%02d%02d%02d_%04d.ts\n' "$event" "$c" "$e" "$v" "$c" "$v" $((v + 1))
        done
    done
done | xargs touch
sync

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

time_inspect() {
    local start
    start=$(now)
    "$inspect" "$package" >/dev/null
    calc "$(now) - $start"
}

# Starts the player, waits (blocked on a pipe, not polling) for its ready
# line, then ends it with SIGTERM. Its steps go to the file named, if any.
time_player() {
    local start pid line seconds fifo=$work/ready steps=${1:-/dev/null}
    rm -f "$fifo" && mkfifo "$fifo"
    start=$(now)
    QVV_REPORT_READY=1 "$player" "$package" 2>"$fifo" >/dev/null &
    pid=$!
    exec {ready}<"$fifo"
    while IFS= read -r -u "$ready" line; do
        [[ $line == 'qvvplayer: ready' ]] && break
        [[ $line == 'qvvplayer: at '* ]] && printf '%s\n' "${line#qvvplayer: at }" >>"$steps"
    done
    seconds=$(calc "$(now) - $start")
    if [[ $line != 'qvvplayer: ready' ]]; then
        echo "bench_startup: the player ended before its window was ready" >&2
        exit 1
    fi
    kill -TERM "$pid"
    # Drain what it still writes so it never blocks on the pipe while ending.
    cat <&"$ready" >/dev/null
    exec {ready}<&-
    wait "$pid" || true
    echo "$seconds"
}

# Warm the caches for both sides first.
time_inspect >/dev/null
time_player >/dev/null

players=() inspects=()
for ((r = 0; r < runs; r++)); do
    players+=("$(time_player "$work/steps.$r")")
    inspects+=("$(time_inspect)")
done
best() { printf '%s\n' "$@" | sort -g | head -n1; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
p_best=$(best "${players[@]}") p_median=$(median "${players[@]}")
for ((r = 0; r < runs; r++)); do
    [[ ${players[r]} == "$p_best" ]] && best_steps=$work/steps.$r
done
i_best=$(best "${inspects[@]}") i_median=$(median "${inspects[@]}")
limit=$(calc "1.3 * $i_best + 0.7")
verdict=$(calc "($p_best <= $limit) ? 1 : 0")
printf 'start-up to a filled window: best %.3f s, median %.3f s (%d runs)\n' "$p_best" "$p_median" "$runs"
printf 'without the splash fades (0.7 s): best %.3f s, %.2f x qvvinspect\n' "$(calc "$p_best - 0.7")" \
    "$(calc "($p_best - 0.7) / $i_best")"
printf 'qvvinspect on the same package: best %.3f s, median %.3f s\n' "$i_best" "$i_median"
printf 'ratio start-up/qvvinspect: %.2f (best); target start-up <= 1.3 x qvvinspect + 0.7 s = %.3f s: %s\n' \
    "$(calc "$p_best / $i_best")" "$limit" "$([[ $verdict == 1.000000 ]] && echo met || echo 'NOT met')"
echo "the fastest start's steps (ms from the process's start):"
sed 's/^/    /' "$best_steps"
