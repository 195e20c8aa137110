#!/usr/bin/env bash
# Markers and the printed review, side by side with their references in one
# run:
#   - 1,000 markers on one package: the Markers page filled (target 100 ms)
#     and the position slider painted with their ticks (target: one frame's
#     time), each beside the same without markers;
#   - a review of 100 markers with their pictures (qvvinspect --review)
#     against decoding those 100 frames alone (target <= 2 x), with its
#     peak memory (target <= 150 MiB).
#
#   tools/bench_review.sh
#
# Makes (once, in build/bench-review) a 20 s 1920 x 1080 H.264 clip at 25
# fps with a key frame every 50 frames. Needs ffmpeg; uses $DISPLAY or a
# private Xvfb. BENCH_DIR changes where the clip is kept.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."
bin=build/bin
dir=${BENCH_DIR:-build/bench-review}
mkdir -p "$dir"
clip=$dir/review-1080p.mp4
if [[ ! -s $clip ]]; then
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=20" \
        -c:v libx264 -preset veryfast -crf 23 -g 50 -pix_fmt yuv420p "$clip.tmp.mp4"
    mv -- "$clip.tmp.mp4" "$clip"
fi
if [[ -n ${DISPLAY:-} ]]; then
    QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 "$bin/bench_markers" 1000
else
    QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/bench_markers" 1000
fi
# The report needs no display.
env -u QT_QPA_PLATFORM "$bin/bench_review_report" "$clip" 100
