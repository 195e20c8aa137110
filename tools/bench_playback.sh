#!/usr/bin/env bash
# Measures playback in qvvplayer against the engine's own command-line player
# (cvlc) on the same display: the same 60-second 1280 x 720 H.264 recording
# with sound, played by each in turn for a fixed 20 seconds.
#
# Prints for each: the processor time used (user + system, from /proc) and
# the time from the start to the first frame on screen, then the ratios; for
# qvvplayer also how many notifications the engine gave per second of the run
# and how many events were posted to the view for them, and the steps of each
# of its starts as it reports them (milliseconds from its process's start, up
# to "media loaded" and "first time played", the engine's first time of the
# recording: its first picture is out).
# The first frame is taken from the screen's pixels, alike for both: the
# recording has a magenta border, and the screen is looked at until magenta
# shows (one look takes about IMPORT_TIME; the figures carry that step).
#
# Targets: processor time <= 1.0 x cvlc; first frame <= cvlc + 0.3 s, not
# counting the start-up's fixed waits: the splash window fades in for 0.5 s
# and out for 0.2 s before the main window shows.
# cvlc uses the engine's default video output on X11 (OpenGL); qvvplayer
# leaves the OpenGL outputs out, and so draws through the plain X11 output,
# where no graphics device renders OpenGL (no render node under /dev/dri),
# as on Xvfb. Unless BENCH_CVLC_ARGS says otherwise, cvlc is given the
# output the player takes (tools/bench_engine_output.sh). Both draw into an
# area of the same size: qvvplayer reports its video area when it ends, and
# cvlc draws into a window of that size (bench_video_area, --drawable-xid),
# as the engine draws into the player's area: the same picture, the same bars
# around it. qvvplayer's start includes the window and the library scan of
# its folder.
#
# Usage: tools/bench_playback.sh [path/to/qvvplayer]
#   DISPLAY        the X display to use (Xvfb is fine); required
#   BENCH_SECONDS  seconds of playback measured (default 20)
#   BENCH_RUNS     runs of each program, alternating which goes first (default 3)
#   BENCH_VIDEO_AREA  WxH of qvvplayer's video area, for a player that does
#                  not report it
#   BENCH_CVLC_ARGS   more arguments for cvlc (split at spaces); unset, the
#                  output the player takes here; empty, cvlc's default
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
. "$(dirname "${BASH_SOURCE[0]}")/bench_engine_output.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
player=${1:-$root/build/bin/qvvplayer}
area_window=$(dirname "$player")/bench_video_area
seconds=${BENCH_SECONDS:-20}
runs=${BENCH_RUNS:-3}

for tool in ffmpeg cvlc awk import; do
    command -v "$tool" >/dev/null || { echo "bench_playback: $tool is missing" >&2; exit 2; }
done
[[ -x $player ]] || { echo "bench_playback: $player is not built" >&2; exit 2; }
[[ -x $area_window ]] || { echo "bench_playback: $area_window is not built" >&2; exit 2; }
[[ -n ${DISPLAY:-} ]] || { echo "bench_playback: no DISPLAY" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-play-XXXXXX")
pid=
area_pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [[ -n $area_pid ]] && kill "$area_pid" 2>/dev/null && wait "$area_pid" 2>/dev/null
    rm -rf "$work"
}
trap 'bench_on_exit cleanup' EXIT
chmod 0777 "$work"
# A null sound device for both, so that sound is decoded and played alike
# without a sound card.
printf 'pcm.!default {\n    type null\n}\n' >"$work/.asoundrc"
chmod 0644 "$work/.asoundrc"

# cvlc refuses to run as root; then both programs run as "nobody".
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

recording=$work/recording.mp4
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=60,drawbox=x=0:y=0:w=iw:h=ih:color=0xFF00FF:t=60" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$recording"
chmod 0644 "$recording"

now() { date +%s.%N; }
magenta_shown() {
    # Counted, not "grep -q": an early end of the pipe would count as a failure.
    local count
    count=$(import -silent -window root miff:- 2>/dev/null | convert - -scale 10% -depth 8 txt:- 2>/dev/null |
        grep -c -i -E '#[EF][0-9A-F][0-5][0-9A-F][EF][0-9A-F]' || true)
    [[ ${count:-0} -gt 0 ]]
}
cpu_seconds() {
    # Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / hz }' "/proc/$1/stat"
}

# Runs one program; sets first_frame and cpu (seconds).
measure() {
    local start first
    start=$(now)
    local log=$work/$(basename "$1").log
    env HOME="$work" QVV_REPORT_READY=1 "${as_user[@]}" "$@" >"$log" 2>&1 &
    pid=$!
    first=
    for ((i = 0; i < 200; i++)); do
        if magenta_shown; then
            first=$(now)
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
    done
    if [[ -z $first ]]; then
        echo "bench_playback: no picture from $1; its last output:" >&2
        grep -v '^\[0' "$log" | tail -5 >&2
        exit 1
    fi
    sleep "$seconds"
    cpu=$(cpu_seconds "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    run_seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
    pid=
    sleep 1
    first_frame=$(awk -v a="$start" -v b="$first" 'BEGIN { printf "%.2f", b - a }')
}

look_start=$(now)
magenta_shown || true
look_time=$(awk -v a="$look_start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
player_log=$work/$(basename "$player").log
players_cpu=() players_first=() cvlcs_cpu=() cvlcs_first=() player_steps=()
# Pairs, the first program alternating, so that a busy spell of the machine
# falls on both alike; the figures are the medians.
for ((r = 1; r <= runs; r++)); do
    order=(player cvlc)
    ((r % 2 == 0)) && order=(cvlc player)
    for side in "${order[@]}"; do
        if [[ $side == player ]]; then
            measure "$player" "$recording"
            players_cpu+=("$cpu") players_first+=("$first_frame")
            player_steps+=("$(sed -n 's/^qvvplayer: at \([0-9]*\) ms: \(.*\)$/\2 \1/p' "$player_log" | paste -s -d '|' -)")
            player_run=$run_seconds
            area=${BENCH_VIDEO_AREA:-$(sed -n 's/^qvvplayer: video area \([0-9]*x[0-9]*\)$/\1/p' "$player_log" | tail -1)}
            [[ $area =~ ^[0-9]+x[0-9]+$ ]] || { echo "bench_playback: the video area is not known; set BENCH_VIDEO_AREA" >&2; exit 1; }
            read -r notifications posted < <(sed -n 's/^qvvplayer: engine notifications \([0-9]*\), posted events \([0-9]*\)$/\1 \2/p' "$player_log" | tail -1) || true
        else
            # An area of the player's size (known from the first run, which
            # is the player's), made anew for each run and gone before the
            # next program starts.
            "$area_window" "${area%x*}" "${area#*x}" >"$work/area" &
            area_pid=$!
            for ((i = 0; i < 50; i++)); do
                [[ -s $work/area ]] && break
                sleep 0.1
            done
            [[ -s $work/area ]] || { echo "bench_playback: no area window for cvlc" >&2; exit 1; }
            # shellcheck disable=SC2086 # the extra arguments are words
            measure cvlc --no-video-title-show --drawable-xid="$(cat "$work/area")" ${BENCH_CVLC_ARGS:-} "$recording"
            kill "$area_pid" 2>/dev/null || true
            wait "$area_pid" 2>/dev/null || true
            area_pid=
            rm -f "$work/area"
            cvlcs_cpu+=("$cpu") cvlcs_first+=("$first_frame")
        fi
    done
done
player_cpu=$(median "${players_cpu[@]}") player_first=$(median "${players_first[@]}")
cvlc_cpu=$(median "${cvlcs_cpu[@]}") cvlc_first=$(median "${cvlcs_first[@]}")

echo "playback of a 1280x720 H.264 recording with sound, $seconds s after the first frame; medians of $runs run(s) each"
echo "one look at the screen takes about ${look_time} s"
echo "video area of both: $area (qvvplayer's view; cvlc into a window of that size)"
bench_outputs_line
printf '%-10s %12s %14s   %s\n' program "cpu seconds" "first frame s" "(cpu seconds of each run)"
printf '%-10s %12s %14s   %s\n' qvvplayer "$player_cpu" "$player_first" "${players_cpu[*]}"
printf '%-10s %12s %14s   %s\n' cvlc "$cvlc_cpu" "$cvlc_first" "${cvlcs_cpu[*]}"
awk -v p="$player_cpu" -v c="$cvlc_cpu" -v pf="$player_first" -v cf="$cvlc_first" 'BEGIN {
    printf "processor time ratio qvvplayer/cvlc: %.2f (target <= 1.00)\n", p / c
    printf "first frame difference qvvplayer-cvlc: %+.2f s, %+.2f s without the splash fades (target <= +0.30)\n", pf - cf, pf - cf - 0.7
}'
if [[ -n ${notifications:-} ]]; then
    awk -v n="$notifications" -v p="$posted" -v t="$player_run" 'BEGIN {
        printf "engine notifications per second: %.1f; events posted to the view per second: %.1f (%.0f%% of the notifications)\n", n / t, p / t, 100 * p / n
    }'
fi
echo "qvvplayer's steps in each run (ms from its process's start; the first frame on screen above):"
for ((r = 0; r < ${#player_steps[@]}; r++)); do
    printf '  %s s: %s\n' "${players_first[r]}" "${player_steps[r]}"
done
