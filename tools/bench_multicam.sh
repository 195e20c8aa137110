#!/usr/bin/env bash
# Measures the cameras side by side ("Play All Cameras"): four 60-second
# 1280 x 720 H.264 recordings with sound, each with its frame number drawn
# in twice (as text, and as a row of boxes, one per bit, that the driver
# reads from the screen) and the clock time as text. Their starts differ by
# known offsets of whole seconds, given through the file names
# (CAMn_YYYYMMDDhhmmss_0001.mp4).
#
# In one run it measures:
# - the start: from showing the cameras to every picture on screen, against
#   one camera alone (medians of 3; target <= 1.5 x one camera);
# - the drift: every 2 s of BENCH_SECONDS (60) of 1X playback the screen is
#   read and each camera's frame turned into its clock time; the largest
#   difference between cameras is printed (target <= 40 ms, one frame, at
#   every sample), and the same after each of BENCH_SEEKS (10) random seeks;
# - the processor time of those seconds of playback against BENCH_CAMERAS
#   cvlc processes playing the same clips at the same picture size and through
#   the same video output, all at once (target <= 1.0 x their sum).
#
# Usage: tools/bench_multicam.sh [BUILD_DIR]
#   DISPLAY          the X display to use (Xvfb is fine); without it a
#                    private Xvfb at 1280x1024 is started
#   BENCH_CAMERAS    number of cameras (default 4; 9 for the 3 x 3 figures)
#   BENCH_SECONDS    seconds of playback sampled (default 60)
#   BENCH_SEEKS      random seeks (default 10)
#   BENCH_NO_CVLC=1  leave out the processor time (and its cvlc run)
#   BENCH_CVLC_ARGS  more arguments for cvlc (split at spaces); unset, cvlc
#                    is given the video output the player takes here
#                    (tools/bench_engine_output.sh), set empty for its default
#   QVV_REPORT_SYNC=1  also keep, in bench_multicam_sync.log of the current
#                    folder, how each camera stood against the shared clock:
#                    its engine time whenever it changed, its starts and moves,
#                    and what the screen showed at each look
#   BENCH_ALIGN_ON_START=1  give the grid no clock times (the labels' "clock
#                    unknown: aligned on start"); the media times then are
#                    what has to agree
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
. "$(dirname "${BASH_SOURCE[0]}")/bench_engine_output.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
driver=$build/bin/bench_multicam_driver
cameras=${BENCH_CAMERAS:-4}
seconds=${BENCH_SECONDS:-60}
seeks=${BENCH_SEEKS:-10}

for tool in ffmpeg cvlc awk; do
    command -v "$tool" >/dev/null || { echo "bench_multicam: $tool is missing" >&2; exit 2; }
done
[[ -x $driver ]] || { echo "bench_multicam: $driver is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-multicam-XXXXXX")
xvfb=
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap 'bench_on_exit cleanup' EXIT
chmod 0777 "$work"
printf 'pcm.!default {\n    type null\n}\n' >"$work/.asoundrc"
chmod 0644 "$work/.asoundrc"

if [[ -z ${DISPLAY:-} ]]; then
    for n in $(seq 90 120); do
        [[ -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb=$!
        export DISPLAY=:$n
        sleep 1
        break
    done
fi

# cvlc refuses to run as root; then both programs run as "nobody".
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
clips=()
base=$(date -u -d '2015-06-12 09:30:00' +%s)
echo "making $cameras clips of 60 s..."
for ((c = 1; c <= cameras; c++)); do
    offset=$(((c - 1) % 4))
    stamp=$(date -u -d "@$((base + offset))" +%Y%m%d%H%M%S)
    clip=$work/CAM${c}_${stamp}_0001.mp4
    boxes="drawbox=x=0:y=560:w=1280:h=140:color=black:t=fill,drawbox=x=20:y=580:w=70:h=100:color=white:t=fill"
    for ((k = 0; k < 12; k++)); do
        boxes+=",drawbox=x=$((20 + 90 * (k + 2))):y=580:w=70:h=100:color=white:t=fill:enable='eq(mod(floor(n/$((1 << k))),2),1)'"
    done
    text=""
    if [[ -r $font ]]; then
        text=",drawtext=fontfile=$font:fontsize=48:fontcolor=white:box=1:boxcolor=black:x=20:y=480:text='CAM$c frame %{n}  %{pts\\:gmtime\\:$((base + offset))}'"
    fi
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=60,$boxes$text" \
        -f lavfi -i "sine=frequency=$((300 + 100 * c)):sample_rate=48000:duration=60" \
        -c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p -c:a aac -ac 2 "$clip"
    chmod 0644 "$clip"
    clips+=("$clip")
done

cpu_seconds() {
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / hz }' "/proc/$1/stat"
}

echo "the grid: start, $seconds s of playback, $seeks seeks..."
env HOME="$work" "${as_user[@]}" "$driver" "$seconds" "$seeks" "${clips[@]}" >"$work/grid.txt" 2>"$work/grid.err" ||
    { cat "$work/grid.err" >&2; exit 1; }
cat "$work/grid.txt"
[[ -n ${QVV_REPORT_SYNC:-} ]] && cp "$work/grid.err" bench_multicam_sync.log

picture=$(sed -n 's/^picture \([0-9]*x[0-9]*\) .*/\1/p' "$work/grid.txt")
zoom=$(awk -v a="$picture" 'BEGIN { split(a, s, "x"); printf "%.4f", s[1] / 1280 }')
grid_cpu=$(sed -n 's/^cpu \([0-9.]*\) over.*/\1/p' "$work/grid.txt")

cvlc_cpu=0
if [[ -z ${BENCH_NO_CVLC:-} ]]; then
    echo "$cameras cvlc at --zoom=$zoom for $seconds s..."
    pids=()
    for clip in "${clips[@]}"; do
        env HOME="$work" "${as_user[@]}" cvlc --no-video-title-show --zoom="$zoom" ${BENCH_CVLC_ARGS} "$clip" >/dev/null 2>&1 &
        pids+=($!)
    done
    # The same start-up is left out for them as for the grid: the count begins
    # once they play.
    sleep 3
    declare -A begin
    for p in "${pids[@]}"; do begin[$p]=$(cpu_seconds "$p"); done
    sleep "$seconds"
    cvlc_cpu=0
    for p in "${pids[@]}"; do
        cvlc_cpu=$(awk -v s="$cvlc_cpu" -v a="${begin[$p]}" -v b="$(cpu_seconds "$p")" 'BEGIN { printf "%.2f", s + b - a }')
        kill "$p" 2>/dev/null || true
    done
    # Only the players: a private Xvfb is a child of this script too.
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    pids=()
fi

echo
echo "cameras side by side: $cameras clips, 1280x720 at 25 fps, starts 0..3 s apart, picture $picture each"
[[ -n ${BENCH_NO_CVLC:-} ]] || bench_outputs_line
[[ -n ${BENCH_NO_CVLC:-} ]] || awk -v g="$grid_cpu" -v c="$cvlc_cpu" 'BEGIN {
    printf "processor time: grid %.2f s, %s cvlc together %.2f s, ratio %.2f (target <= 1.00)\n", g, "'"$cameras"'", c, g / c
}'
sed -n 's/^start one \([0-9.-]*\) all \([0-9.-]*\)$/\1 \2/p' "$work/grid.txt" | awk '{
    printf "start to every camera on screen as due (its picture, or its idle panel before its recording begins): one camera %.2f s, all %.2f s, ratio %.2f (target <= 1.50)\n", $1, $2, $2 / $1 }'
sed -n "s/^late camera's first picture \([0-9.-]*\) ms.*/\1/p" "$work/grid.txt" | awk '{
    printf "later-starting cameras: first picture %d ms after the clock reached their start (largest, median of 3)\n", $1 }'
which=clock
grep -q 'clock aligned-on-start' "$work/grid.txt" && which=media
awk -v which="$which" '
    $1 == "play" || $1 == "seek" {
        if ($3 == "unreadable") { bad[$1]++; next }
        v = (which == "clock") ? $6 : $4
        n[$1]++; if (v > max[$1]) max[$1] = v; if (v <= 40) ok[$1]++
    }
    END {
        printf "drift (%s times) during playback: largest %d ms, %d of %d looks within 40 ms, %d unreadable\n", which, max["play"], ok["play"], n["play"], bad["play"]
        printf "drift (%s times) after seeks: largest %d ms, %d of %d within 40 ms, %d unreadable\n", which, max["seek"], ok["seek"], n["seek"], bad["seek"]
    }' "$work/grid.txt"
