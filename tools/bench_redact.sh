#!/usr/bin/env bash
# The redacted copy side by side with ffmpeg in one run, on a 1280 x 720
# recording at 25 frames a second with sound (BENCH_SECONDS, 60): qvvinspect
# --redact with two solid boxes moving across the picture against ffmpeg's
# drawbox=...:t=fill drawing the same two boxes still (ffmpeg's boxes cannot
# move between keys), with the same x264 settings (preset veryfast, crf 18;
# AAC at 128 kb/s). Target: at most 1.2 x ffmpeg's time, and a peak memory
# of at most 300 MiB. qvvinspect's time includes what ffmpeg does not do:
# reading the frame index, matching every picture to it, reading the copy
# back, and hashing the source and the copy.
#
# Then, on a recording of a face of the same length and size (the astronaut
# photograph of python3-skimage's data moving over its gravel texture):
# tracking one region from the first frame to the last (bench_track: the
# frame index, every frame decoded exactly, the tracker on each), target at
# least 2 x real time; and qvvinspect --find-faces over the whole recording,
# target at least 1 x real time; each with its peak memory (at most 300 MiB).
#
#   tools/bench_redact.sh
#
# Makes the recording once in build/bench-redact (BENCH_DIR). BENCH_RUNS (3)
# pairs, alternating which goes first; medians of the wall-clock and the
# processor times (all threads, user and system), and qvvinspect's largest
# peak memory. Needs GNU time (/usr/bin/time, Debian package time).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."
bin=build/bin
dir=${BENCH_DIR:-build/bench-redact}
runs=${BENCH_RUNS:-3}
seconds=${BENCH_SECONDS:-60}
mkdir -p "$dir/out"

for program in ffmpeg ffprobe /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "bench_redact: $program is missing" >&2; exit 1; }
done
inspect=${BENCH_QVVINSPECT:-$bin/qvvinspect}
[ -x "$inspect" ] || { echo "bench_redact: build qvvinspect first (./setup.sh)" >&2; exit 1; }

source=$dir/CAR12-front/front_${seconds}s.mp4
if [ ! -s "$source" ]; then
  echo "making the $seconds s 720p recording..."
  mkdir -p "$dir/CAR12-front"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=s=1280x720:r=25:d=$seconds" \
    -f lavfi -i "sine=frequency=440:duration=$seconds" -c:v libx264 -preset veryfast -g 50 -bf 2 \
    -c:a aac -b:a 128k "$source.part.mp4"
  mv "$source.part.mp4" "$source"
fi
frames=$((seconds * 25))
plan=$dir/plan.json
cat >"$plan" <<PLAN
{"regions": [
  {"label": "bystander 1", "from": 1, "to": $frames,
   "keys": [{"frame": 1, "x": 100, "y": 80, "w": 160, "h": 200}, {"frame": $frames, "x": 900, "y": 300, "w": 160, "h": 200}]},
  {"label": "plate", "effect": "solid", "from": 1, "to": $frames,
   "keys": [{"frame": 1, "x": 600, "y": 500, "w": 220, "h": 60}]}],
 "audio": [{"from": "00:00:02.000", "to": "00:00:03.500", "channels": "both", "effect": "mute"}]}
PLAN

# One run: "WALL_MS CPU_MS PEAK_KIB".
measure() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%U %S %M" -o "$dir/time.txt" "$@" >"$dir/stdout.txt" 2>&1 || { echo "bench_redact: failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" '{ printf "%d %d %d\n", (e - s) * 1000, ($1 + $2) * 1000, $3 }' "$dir/time.txt"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

ours=("$inspect" --redact "$source" --plan "$plan" --out "$dir/out/redacted.mp4")
peer=(ffmpeg -hide_banner -loglevel error -y -i "$source"
  -vf "drawbox=x=100:y=80:w=160:h=200:color=black:t=fill,drawbox=x=600:y=500:w=220:h=60:color=black:t=fill"
  -c:v libx264 -preset veryfast -crf 18 -c:a aac -b:a 128k "$dir/out/peer.mp4")

declare -a o p
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    o+=("$(measure "${ours[@]}")"); p+=("$(measure "${peer[@]}")")
  else
    p+=("$(measure "${peer[@]}")"); o+=("$(measure "${ours[@]}")")
  fi
done
med() { printf '%s\n' "${@:2}" | awk -v f="$1" '{ print $f }' | median; }
ow=$(med 1 "${o[@]}"); pw=$(med 1 "${p[@]}"); oc=$(med 2 "${o[@]}"); pc=$(med 2 "${p[@]}")
peak=$(printf '%s\n' "${o[@]}" | awk '{ print $3 }' | sort -n | tail -1)
count() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
echo "runs: $runs pairs; wall, processor ms and peak KiB of each run:"
echo "  qvvinspect $(printf '%s; ' "${o[@]}")"
echo "  ffmpeg     $(printf '%s; ' "${p[@]}")"
echo "frames: source $(count "$source"), redacted copy $(count "$dir/out/redacted.mp4"), ffmpeg drawbox $(count "$dir/out/peer.mp4")"
awk -v o="$ow" -v p="$pw" -v oc="$oc" -v pc="$pc" 'BEGIN { r = o / p; printf "redacted copy: qvvinspect %d ms, ffmpeg drawbox %d ms: time %.2f x ffmpeg (target <= 1.2): %s; processor time %d vs %d ms: %.2f x\n", o, p, r, (r <= 1.2 ? "met" : "NOT met"), oc, pc, oc / pc }'
awk -v k="$peak" 'BEGIN { printf "peak memory of qvvinspect: %.0f MiB (target <= 300): %s\n", k / 1024, (k / 1024 <= 300 ? "met" : "NOT met") }'

# Tracking and Find Faces.
photos=/usr/lib/python3/dist-packages/skimage/data
tracker=${BENCH_TRACK:-$bin/bench_track}
[ -x "$tracker" ] || { echo "bench_redact: build bench_track first (./setup.sh)" >&2; exit 1; }
[ -r "$photos/astronaut.png" ] || { echo "bench_redact: $photos/astronaut.png is missing: install python3-skimage" >&2; exit 1; }
face=$dir/CAR12-face/face_${seconds}s.mp4
if [ ! -s "$face" ]; then
  echo "making the $seconds s 720p recording of a face..."
  mkdir -p "$dir/CAR12-face"
  ffmpeg -hide_banner -loglevel error -y -loop 1 -framerate 25 -i "$photos/gravel.png" -loop 1 -framerate 25 \
    -i "$photos/astronaut.png" -filter_complex "[0]scale=1280:720,format=rgb24[bg];[1]scale=400:400,format=rgb24[fg];
    [bg][fg]overlay=x='440+floor(360*sin(n/90))':y='160+floor(140*sin(n/57))':format=rgb:eval=frame,format=yuv420p" \
    -t "$seconds" -c:v libx264 -preset veryfast -g 50 -bf 2 "$face.part.mp4"
  mv "$face.part.mp4" "$face"
fi
# The face on the first frame: the photograph at 440,160, its face 140,56 in it.
declare -a t f
for ((i = 0; i < runs; i++)); do
  t+=("$(measure "$tracker" "$face" 580 216 74 88)")
  read -r _ _ followed lost <"$dir/stdout.txt"
  f+=("$(measure "$inspect" --find-faces "$face" --out "$dir/out/faces.json")")
done
tw=$(med 1 "${t[@]}"); fw=$(med 1 "${f[@]}")
tpeak=$(printf '%s\n' "${t[@]}" | awk '{ print $3 }' | sort -n | tail -1)
fpeak=$(printf '%s\n' "${f[@]}" | awk '{ print $3 }' | sort -n | tail -1)
echo "runs: $runs each; wall, processor ms and peak KiB of each run:"
echo "  tracking   $(printf '%s; ' "${t[@]}")"
echo "  find faces $(printf '%s; ' "${f[@]}")"
echo "tracking followed $followed frames$( ((lost > 0)) && echo ", lost at frame $lost")"
awk -v ms="$tw" -v s="$seconds" -v k="$tpeak" 'BEGIN { r = s * 1000 / ms; printf "tracking one region: %d ms for %d s: %.2f x real time (target >= 2): %s; peak memory %.0f MiB (target <= 300): %s\n", ms, s, r, (r >= 2 ? "met" : "NOT met"), k / 1024, (k / 1024 <= 300 ? "met" : "NOT met") }'
grep -m1 '^suggested regions' "$dir/stdout.txt" | sed 's/^/find faces: /'
awk -v ms="$fw" -v s="$seconds" -v k="$fpeak" 'BEGIN { r = s * 1000 / ms; printf "find faces: %d ms for %d s: %.2f x real time (target >= 1): %s; peak memory %.0f MiB (target <= 300): %s\n", ms, s, r, (r >= 1 ? "met" : "NOT met"), k / 1024, (k / 1024 <= 300 ? "met" : "NOT met") }'
