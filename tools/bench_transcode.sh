#!/usr/bin/env bash
# Measures the transcoding run of qvvplayer against the engine's own
# command-line player (cvlc) doing the same work with either encoder setting:
# with the encoder's look-ahead (the chain of long recordings) and without it
# (the chain of short ones, which the run once used for every recording).
# Each program transcodes the same recordings, alternating, a few times; the
# table gives the frames of each output beside the recording's (ffprobe
# -count_frames), the median time and the size. A qvvplayer run that keeps
# no copy (its copy lacked frames) shows its status and its line.
#
# Usage: tools/bench_transcode.sh [path/to/qvvplayer]
#   default program: build/bin/qvvplayer below the repository root
#   BENCH_REPS      repetitions of each program on the longest recording (default 3)
#   BENCH_SECONDS   lengths of the test recordings in seconds (default "1 2 60")
#
# Targets on the longest recording: qvvplayer's time <= 1.1 x and its size
# <= 1.05 x those of cvlc with look-ahead, and every frame of the recording
# in qvvplayer's output.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
player=${1:-$root/build/bin/qvvplayer}
reps=${BENCH_REPS:-3}
read -r -a lengths <<<"${BENCH_SECONDS:-1 2 60}"

for tool in ffmpeg ffprobe cvlc awk /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench_transcode: $tool is missing" >&2; exit 2; }
done
[[ -x $player ]] || { echo "bench_transcode: $player is not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-XXXXXX")
trap 'bench_on_exit rm -rf "$work"' EXIT
chmod 0777 "$work"

# cvlc refuses to run as root; then all programs run as "nobody", so that
# they are measured alike.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

# make_recording SECONDS: H.264 video, stereo AAC, a subtitle every two seconds.
make_recording() {
    local seconds=$1 srt=$work/recording-$1.srt recording=$work/recording-$1.mp4
    : >"$srt"
    local i
    for ((i = 0; i < (seconds + 1) / 2; i++)); do
        printf '%d\n00:%02d:%02d,200 --> 00:%02d:%02d,800\nSubtitle line %d of the recording\n\n' \
            $((i + 1)) $((i * 2 / 60)) $((i * 2 % 60)) $((i * 2 / 60)) $((i * 2 % 60)) $((i + 1)) >>"$srt"
    done
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc=size=640x360:rate=25:duration=$seconds" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
        -i "$srt" -map 0:v -map 1:a -map 2:s \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 -c:s mov_text "$recording"
    chmod 0644 "$recording"
}

now() { date +%s.%N; }
# frames FILE: the video frames ffprobe decodes (0 for none); it names the
# stream once per program, and the first is read to the end.
frames() {
    local n=""
    [[ -s $1 ]] && n=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of csv=p=0 "$1" | awk 'NR == 1 && /^[0-9]+$/ { print }')
    echo "${n:-0}"
}
size() { [[ -e $1 ]] && stat -c %s "$1" || echo 0; }

chain_lookahead="#transcode{vcodec=h264,scodec=dvbs,soverlay}"
chain_zerolatency="#transcode{vcodec=h264,venc=x264{tune=zerolatency},scodec=dvbs,soverlay}"

# run NAME RECORDING: prints the seconds taken and the processor seconds
# (user and system) as "wall:cpu"; the output is $work/NAME.ts
run() {
    local name=$1 recording=$2 out=$work/$1.ts start end cpu=$work/cpu
    rm -f "$out"
    start=$(now)
    case $name in
    qvvplayer)
        env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" "${as_user[@]}" /usr/bin/time -f '%U %S' -o "$cpu" \
            "$player" -destination "$out" -overlay "$recording" >/dev/null 2>"$work/qvvplayer.err" || true
        ;;
    lookahead | zerolatency)
        local chain=$chain_lookahead
        [[ $name == zerolatency ]] && chain=$chain_zerolatency
        env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" "${as_user[@]}" /usr/bin/time -f '%U %S' -o "$cpu" \
            cvlc -q "$recording" --sout="$chain:std{access=file,mux=ts,dst=\"$out\"}" --sout-all \
            --no-sout-display --no-sub-autodetect-file vlc://quit >/dev/null 2>&1
        ;;
    esac
    end=$(now)
    [[ -s $out || $name == qvvplayer ]] || { echo "bench_transcode: $name wrote nothing" >&2; exit 1; }
    awk -v a="$start" -v b="$end" -v c="$(tail -n 1 "$cpu")" 'BEGIN { split(c, t, " "); printf "%.3f:%.3f", b - a, t[1] + t[2] }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

programs=(qvvplayer lookahead zerolatency)
declare -A label=([qvvplayer]="qvvplayer" [lookahead]="cvlc, look-ahead" [zerolatency]="cvlc, no look-ahead")
longest=${lengths[-1]}
for seconds in "${lengths[@]}"; do
    make_recording "$seconds"
    recording=$work/recording-$seconds.mp4
    n=1
    [[ $seconds == "$longest" ]] && n=$reps
    declare -A times=() cpus=()
    for ((r = 1; r <= n; r++)); do
        for p in "${programs[@]}"; do
            t=$(run "$p" "$recording")
            times[$p]+="${t%%:*} "
            cpus[$p]+="${t##*:} "
        done
    done
    source_frames=$(frames "$recording")
    printf '\nrecording: %s s, 640x360 H.264 at 25 fps, stereo AAC, subtitles; %d frames; %d run(s) each\n' \
        "$seconds" "$source_frames" "$n"
    printf '  %-20s %16s %12s %14s %12s\n' program "frames out / in" "time (s)" "processor (s)" "size (bytes)"
    for p in "${programs[@]}"; do
        # shellcheck disable=SC2086
        m=$(median ${times[$p]})
        # shellcheck disable=SC2086
        c=$(median ${cpus[$p]})
        out_frames=$(frames "$work/$p.ts")
        printf '  %-20s %16s %12s %14s %12s\n' "${label[$p]}" "$out_frames / $source_frames" "$m" "$c" \
            "$(size "$work/$p.ts")"
        if [[ $p == qvvplayer && ! -s $work/qvvplayer.ts ]]; then
            printf '  %-20s no copy kept: %s\n' "" "$(tail -n 1 "$work/qvvplayer.err")"
        fi
        eval "median_$p=$m"
        eval "cpu_$p=$c"
        eval "frames_$p=$out_frames"
    done
    unset times cpus
done

# shellcheck disable=SC2154
awk -v p="$median_qvvplayer" -v l="$median_lookahead" -v z="$median_zerolatency" \
    -v cp="$cpu_qvvplayer" -v cl="$cpu_lookahead" \
    -v sp="$(size "$work/qvvplayer.ts")" -v sl="$(size "$work/lookahead.ts")" -v sz="$(size "$work/zerolatency.ts")" \
    -v s="$longest" -v fp="$frames_qvvplayer" -v fs="$source_frames" 'BEGIN {
    printf "\non the %s s recording:\n", s
    printf "frames of qvvplayer'"'"'s copy: %d of %d (target: all: %s)\n", fp, fs, (fp == fs) ? "met" : "NOT met"
    printf "ratio qvvplayer / cvlc with look-ahead: time %.3f (target <= 1.1: %s), ", p / l, (p / l <= 1.1) ? "met" : "NOT met"
    if (sp > 0)
        printf "size %.3f (target <= 1.05: %s)\n", sp / sl, (sp / sl <= 1.05) ? "met" : "NOT met"
    else
        printf "size: no copy kept (target NOT met)\n"
    printf "ratio of processor time qvvplayer / cvlc with look-ahead: %.3f (steadier than the time on a busy machine)\n", cp / cl
    printf "ratio cvlc without look-ahead / with it: time %.3f, size %.3f\n", z / l, sz / sl
}'
