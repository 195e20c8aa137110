#!/usr/bin/env bash
# Measures snapshots of a playing 640 x 480 recording: 300 one after another
# (BENCH_COUNT changes that), each from the snapshot command to its viewer
# drawn on the "Snapshots" page, with the engine's own part (writing the file)
# measured beside it; the threads the program runs meanwhile; and its
# resident memory before and after, as the system reports it, against the
# reduced pictures it keeps plus 10 MiB. Then as many again with S held down
# on the player view, in a fresh process: the key's press and its repeats
# every BENCH_REPEAT_MS (40, the X server's auto-repeat of 25 a second),
# whatever became of each snapshot, each viewer drawn once they are all in:
# the most the memory grew while the key was down and after, against the
# same limit.
#
# Usage: tools/bench_snapshot.sh [path/to/test_snapshots]
#   default: build/bin/test_snapshots below the repository root (the
#   benchmark is a disabled case of that test program)
#   Runs under the current DISPLAY, or starts its own Xvfb when there is none.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/bin/test_snapshots}

for tool in ffmpeg; do
    command -v "$tool" >/dev/null || { echo "bench_snapshot: $tool is missing" >&2; exit 2; }
done
[[ -x $program ]] || { echo "bench_snapshot: $program is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-XXXXXX")
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap 'bench_on_exit cleanup' EXIT

if [[ -z ${DISPLAY:-} ]]; then
    command -v Xvfb >/dev/null || { echo "bench_snapshot: no DISPLAY and no Xvfb" >&2; exit 2; }
    for n in $(seq 90 120); do
        if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
            Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            export DISPLAY=":$n"
            sleep 1
            break
        fi
    done
fi
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1

count=${BENCH_COUNT:-300}
# Long enough to play through every snapshot.
seconds=$((count + 30))
recording=$work/recording-480p.mp4
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=size=640x480:rate=10:duration=$seconds" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p "$recording"

# A private sound-free home for the engine.
mkdir -p "$work/home"
run() {
    HOME="$work/home" QVV_BENCH_CLIP="$recording" QVV_BENCH_COUNT="$count" \
        QVV_BENCH_REPEAT_MS="${BENCH_REPEAT_MS:-40}" "$program" \
        --gtest_also_run_disabled_tests --gtest_filter="SnapshotBenchmark.$1" 2>/dev/null |
        grep -E '^(snapshots|median|most|threads|resident|allowed|the engine|the allocator)'
}
run DISABLED_SnapshotsOfAPlayingRecording
echo
run DISABLED_SnapshotsWithTheKeyHeldDown
