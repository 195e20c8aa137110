#!/usr/bin/env bash
# Examining the picture, side by side in one run (build/bin/bench_zoom):
# redraws per second of a dragged pan over a 1920 x 1080 paused frame zoomed
# 8 times (target >= 30), and the processor time of playing a 60-second
# 1280 x 720 H.264 recording zoomed 4 times and adjusted, and adjusted alone,
# against playing it plainly in the same 1280 x 720 window, alternating
# (target <= 1.1 x each; adjusted alone also with the X server's processor
# time added).
#
#   tools/bench_zoom.sh
#
# Needs ffmpeg. Uses $DISPLAY or a private Xvfb. BENCH_SECONDS (10) of
# playing are measured per run, BENCH_RUNS (3) runs of each; BENCH_DIR
# (build/bench-zoom) keeps the recording.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."
bin=build/bin
dir=${BENCH_DIR:-build/bench-zoom}
seconds=${BENCH_SECONDS:-10}
runs=${BENCH_RUNS:-3}
command -v ffmpeg >/dev/null || { echo "bench_zoom: ffmpeg is missing" >&2; exit 2; }
[[ -x $bin/bench_zoom ]] || { echo "bench_zoom: build $bin/bench_zoom first" >&2; exit 2; }
mkdir -p "$dir"

recording=$dir/recording-720p.mp4
if [[ ! -s $recording ]]; then
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=60" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p "$recording"
fi

export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1
if [[ -z ${DISPLAY:-} ]]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/bench_zoom" "$recording" "$seconds" "$runs"
else
    "$bin/bench_zoom" "$recording" "$seconds" "$runs"
fi
