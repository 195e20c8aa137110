#!/usr/bin/env bash
# The timeline check of qvvinspect side by side with `ffprobe -show_packets`
# over the same files in one run: a 2-hour MP4 (target: the check in at most
# 0.05 x ffprobe's time), its MPEG-TS copy (target: at most 0.5 x), and the
# check's memory per frame (target: at most 16 bytes): the growth of its peak
# heap from the first half of each file to the whole, per frame, as heaptrack
# (Debian package heaptrack) counts it; without heaptrack, of its peak
# resident memory, where the libraries' own pages blur the figure by about a
# megabyte (some 10 bytes a frame here).
#
#   tools/bench_timeline.sh
#
# Makes (once, in build/bench-timeline) the 2-hour 320 x 180 clip at 25
# frames a second from a 60 s one looped without re-encoding, and its TS
# copy, and their first halves. Needs ffmpeg, ffprobe and GNU time
# (/usr/bin/time, Debian package time). BENCH_LONG_SECONDS (7200) and
# BENCH_DIR change the run.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."
bin=build/bin
dir=${BENCH_DIR:-build/bench-timeline}
long_seconds=${BENCH_LONG_SECONDS:-7200}
mkdir -p "$dir"

for program in ffmpeg ffprobe /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "bench_timeline: $program is missing" >&2; exit 1; }
done
[ -x "$bin/qvvinspect" ] || { echo "bench_timeline: build qvvinspect first (./setup.sh)" >&2; exit 1; }

long="$dir/long-${long_seconds}s.mp4"
if [ ! -s "$long" ]; then
  echo "making the $long_seconds s clip..."
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=s=320x180:r=25:d=60" \
    -c:v libx264 -preset veryfast -g 250 "$dir/long-part.mp4"
  ffmpeg -hide_banner -loglevel error -y -stream_loop $((long_seconds / 60 - 1)) -i "$dir/long-part.mp4" \
    -c copy "$long.part.mp4"
  mv "$long.part.mp4" "$long"
  rm -f "$dir/long-part.mp4"
fi
[ -s "$long.ts" ] || ffmpeg -hide_banner -loglevel error -y -i "$long" -c copy -f mpegts "$long.ts"
# Their first halves, for the memory each further frame takes.
half="$dir/half-$((long_seconds / 2))s.mp4"
[ -s "$half" ] || ffmpeg -hide_banner -loglevel error -y -i "$long" -t $((long_seconds / 2)) -c copy "$half"
[ -s "$half.ts" ] || ffmpeg -hide_banner -loglevel error -y -i "$half" -c copy -f mpegts "$half.ts"

milliseconds() { # command... : wall-clock milliseconds of one run
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
peak_kb() { # command... : peak heap (or resident memory) in KiB (whatever its exit status)
  if command -v heaptrack >/dev/null; then
    rm -f "$dir/heap.zst"
    heaptrack -o "$dir/heap" "$@" >/dev/null 2>&1 || true
    # "peak heap memory consumption: 2.45M" (powers of 1000)
    heaptrack_print "$dir/heap.zst" 2>/dev/null | sed -n 's/^peak heap memory consumption: //p' |
      awk '{ n = $1 + 0; u = substr($1, length($1)); f = u == "G" ? 1e9 : u == "M" ? 1e6 : u == "K" ? 1e3 : 1;
             printf "%d\n", n * f / 1024 }'
  else
    { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -1
  fi
}
memory_kind=$(command -v heaptrack >/dev/null && echo "heap" || echo "resident (heaptrack missing)")

count_frames() {
  ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of default=nw=1:nk=1 "$1" | sed -n 1p
}
echo "== the timeline check vs ffprobe -show_packets"
for file in "$long" "$long.ts"; do
  case "$file" in *.ts) target=0.5 ; first="$half.ts" ;; *) target=0.05 ; first="$half" ;; esac
  frames=$(count_frames "$file")
  first_frames=$(count_frames "$first")
  first_kb=$(peak_kb "$bin/qvvinspect" --timeline "$first")
  # Three runs of each, alternating; the medians.
  ours=() probe=()
  for run in 1 2 3; do
    ours+=("$(milliseconds "$bin/qvvinspect" --timeline "$file")")
    probe+=("$(milliseconds ffprobe -v error -show_packets "$file")")
  done
  ours_ms=$(printf '%s\n' "${ours[@]}" | sort -n | sed -n 2p)
  probe_ms=$(printf '%s\n' "${probe[@]}" | sort -n | sed -n 2p)
  summary=$({ "$bin/qvvinspect" --timeline "$file" || true; } | sed -n 2p)
  peak=$(peak_kb "$bin/qvvinspect" --timeline "$file")
  printf '%s: %s\n  check %d ms, ffprobe -show_packets %d ms (medians of 3): ratio %s (target <= %s)\n' \
    "$(basename "$file")" "$summary" "$ours_ms" "$probe_ms" \
    "$(awk -v a="$ours_ms" -v b="$probe_ms" 'BEGIN { printf "%.3f", a / b }')" "$target"
  printf '  memory: peak %s %d KiB over %d frames, %d KiB over the first %d: %s bytes per further frame (target <= 16)\n' \
    "$memory_kind" "$peak" "$frames" "$first_kb" "$first_frames" \
    "$(awk -v p="$peak" -v b="$first_kb" -v f="$frames" -v g="$first_frames" 'BEGIN { printf "%.1f", (p - b) * 1024 / (f - g) }')"
done
