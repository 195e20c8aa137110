#!/usr/bin/env bash
# Measures what the cameras side by side cost with many cameras: an event of
# 16 cameras and one of BENCH_CAMERAS (100), each camera a 10-second
# 640 x 360 recording, each shown and played until every camera shown showed
# its picture, in a process of its own; the threads and the resident memory
# the grid added, as the system reports them, and their ratio (target: the
# same cameras shown, so <= 1.1 of the 16-camera figures); and the longest
# the UI thread went without handling its events while the cameras opened,
# which each camera opening off the UI thread keeps short (target: < 100 ms).
#
# Usage: tools/bench_grid_cameras.sh [path/to/test_player]
#   default: build/bin/test_player below the repository root (the benchmark
#   is a disabled case of that test program)
#   Runs under the current DISPLAY, or starts its own Xvfb when there is none.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/bin/test_player}
cameras=${BENCH_CAMERAS:-100}

command -v ffmpeg >/dev/null || { echo "bench_grid_cameras: ffmpeg is missing" >&2; exit 2; }
[[ -x $program ]] || { echo "bench_grid_cameras: $program is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-grid-XXXXXX")
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap 'bench_on_exit cleanup' EXIT

if [[ -z ${DISPLAY:-} ]]; then
    command -v Xvfb >/dev/null || { echo "bench_grid_cameras: no DISPLAY and no Xvfb" >&2; exit 2; }
    Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] || { echo "bench_grid_cameras: Xvfb did not start" >&2; exit 2; }
    export DISPLAY=":$(head -n1 "$work/display")"
fi
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1

recording=$work/camera.mp4
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=640x360:rate=25:duration=10" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$recording"

# A private sound-free home with its own settings.
mkdir -p "$work/home"
printf 'pcm.!default {\n    type null\n}\n' >"$work/home/.asoundrc"
measure() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" QVV_BENCH_CLIP="$recording" \
        QVV_BENCH_CAMERAS="$1" "$program" --gtest_also_run_disabled_tests \
        --gtest_filter='CameraGridBenchmark.*' 2>/dev/null | grep -E '^(cameras|longest|threads|resident)'
}
few=$(measure 16)
many=$(measure "$cameras")
printf '%s\n\n%s\n\n' "$few" "$many"
added() { sed -n "s/^$1:.*: \([+-][0-9.]*\)\( MiB\)\?$/\1/p" <<<"$2"; }
awk -v tf="$(added threads "$few")" -v tm="$(added threads "$many")" \
    -v mf="$(added 'resident memory' "$few")" -v mm="$(added 'resident memory' "$many")" -v n="$cameras" 'BEGIN {
    rt = tm / tf; rm = mm / mf
    printf "%d cameras against 16: threads added %.2f x, memory added %.2f x (target <= 1.1: %s)\n",
        n, rt, rm, (rt <= 1.1 && rm <= 1.1) ? "met" : "missed"
}'
stall() { sed -n 's/^longest UI stall while they opened: \([0-9]*\) ms$/\1/p' <<<"$1"; }
awk -v sf="$(stall "$few")" -v sm="$(stall "$many")" -v n="$cameras" 'BEGIN {
    printf "longest UI stall while the cameras opened: %d ms of 16, %d ms of %d (target < 100 ms: %s)\n",
        sf, sm, n, (sf < 100 && sm < 100) ? "met" : "missed"
}'
