#!/usr/bin/env bash
# Measures the transcoding run of qvvplayer against the engine's own
# command-line player (cvlc) doing the same work: the same recording, the
# same stream-output chain, in the same run, alternating, a few times.
# A third program, cvlc with the encoder's default look-ahead (the chain
# before short recordings had to give a picture), shows what running the
# encoder without look-ahead costs in time and in size.
#
# Usage: tools/bench_transcode.sh [path/to/qvvplayer]
#   default program: build/bin/qvvplayer below the repository root
#   BENCH_REPS      repetitions of each program (default 3)
#   BENCH_SECONDS   length of the test recording in seconds (default 60)
#
# The transcoding run waits 250 ms after the start and looks for the end once
# a second, so its target is: time <= 1.1 x cvlc + 0.25 s + up to 1 s.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
player=${1:-$root/build/bin/qvvplayer}
reps=${BENCH_REPS:-3}
seconds=${BENCH_SECONDS:-60}

for tool in ffmpeg cvlc awk; do
    command -v "$tool" >/dev/null || { echo "bench_transcode: $tool is missing" >&2; exit 2; }
done
[[ -x $player ]] || { echo "bench_transcode: $player is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0777 "$work"

# cvlc refuses to run as root; then both programs run as "nobody", so that
# they are measured alike.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

# The test recording: H.264 video, stereo AAC, a subtitle every two seconds.
srt=$work/recording.srt
: >"$srt"
for ((i = 0; i < seconds / 2; i++)); do
    printf '%d\n00:00:%02d,200 --> 00:00:%02d,800\nSubtitle line %d of the recording\n\n' \
        $((i + 1)) $((i * 2)) $((i * 2 + 1)) $((i + 1)) >>"$srt"
done
recording=$work/recording.mp4
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc=size=640x360:rate=25:duration=$seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
    -i "$srt" -map 0:v -map 1:a -map 2:s \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 -c:s mov_text "$recording"
chmod 0644 "$recording"

now() { date +%s.%N; }

# The chain of the transcoding run; the reference differs only in the
# encoder's tuning.
chain_same="#transcode{vcodec=h264,venc=x264{tune=zerolatency},scodec=dvbs,soverlay}"
chain_lookahead="#transcode{vcodec=h264,scodec=dvbs,soverlay}"

run_player() {
    local out=$work/player.ts
    rm -f "$out"
    local start end
    start=$(now)
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" "${as_user[@]}" \
        "$player" -destination "$out" -overlay "$recording" >/dev/null 2>&1
    end=$(now)
    [[ -s $out ]] || { echo "bench_transcode: qvvplayer wrote nothing" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

# run_cvlc NAME CHAIN: output in $work/NAME.ts
run_cvlc() {
    local out=$work/$1.ts
    rm -f "$out"
    local chain="$2:std{access=file,mux=ts,dst=\"$out\"}"
    local start end
    start=$(now)
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" "${as_user[@]}" \
        cvlc -q "$recording" --sout="$chain" --sout-all --no-sout-display --no-sub-autodetect-file \
        vlc://quit >/dev/null 2>&1
    end=$(now)
    [[ -s $out ]] || { echo "bench_transcode: cvlc wrote nothing" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

size() { stat -c %s "$1"; }

player_times=()
cvlc_times=()
lookahead_times=()
echo "recording: ${seconds} s, 640x360 H.264, stereo AAC, subtitles; ${reps} runs each, alternating"
for ((r = 1; r <= reps; r++)); do
    p=$(run_player)
    c=$(run_cvlc cvlc "$chain_same")
    l=$(run_cvlc lookahead "$chain_lookahead")
    player_times+=("$p")
    cvlc_times+=("$c")
    lookahead_times+=("$l")
    printf 'run %d: qvvplayer %s s   cvlc %s s   cvlc with look-ahead %s s\n' "$r" "$p" "$c" "$l"
done
printf 'output size: qvvplayer %s bytes   cvlc %s bytes   cvlc with look-ahead %s bytes\n' \
    "$(size "$work/player.ts")" "$(size "$work/cvlc.ts")" "$(size "$work/lookahead.ts")"

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mp=$(median "${player_times[@]}")
mc=$(median "${cvlc_times[@]}")
ml=$(median "${lookahead_times[@]}")
awk -v c="$mc" -v l="$ml" -v sc="$(size "$work/cvlc.ts")" -v sl="$(size "$work/lookahead.ts")" 'BEGIN {
    printf "encoder without look-ahead / with it: time %.3f, size %.3f\n", c / l, sc / sl
}'
awk -v p="$mp" -v c="$mc" 'BEGIN {
    printf "median: qvvplayer %.3f s   cvlc %.3f s\n", p, c
    printf "ratio qvvplayer / cvlc: %.3f\n", p / c
    printf "ratio without the 250 ms start wait: %.3f\n", (p - 0.25) / c
    printf "target: qvvplayer <= 1.1 x cvlc + 0.25 s + up to 1 s = %.3f s: %s\n", 1.1 * c + 1.25,
        (p <= 1.1 * c + 1.25) ? "met" : "NOT met"
}'
