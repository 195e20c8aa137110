#!/usr/bin/env bash
# Clip export side by side with ffmpeg in one run, on a 60 s 1920 x 1080
# recording at 25 frames a second with B-frames and sound, and on its copies
# as an AVI (MPEG-4 Part 2 with packed B-frames, MP3 sound) and an MPEG-2
# program stream (DVD packs, MPEG audio), over the same range
# (00:00:20.520 to the frame at 00:00:39.960, 487 frames):
#  - the exact copy (qvvinspect --clip) against `ffmpeg -ss … -to … -c copy`
#    of the same span into the same container (target: at least 1.0 x
#    ffmpeg's speed);
#  - the frame-exact copy with the four-line caption (--captions
#    clock,camera,frame,name) against ffmpeg with drawtext drawing four lines
#    in a box and the same x264 settings (preset veryfast, crf 18; AAC at
#    128 kb/s) (target: at most 1.1 x ffmpeg's time).
# qvvinspect's time includes what ffmpeg does not do: reading the frame
# index, hashing the source and the clip, reading the clip back as a player
# plays it, and writing the provenance; the read-back's own time (as
# qvvinspect reports it) is given as a share of the captioned copy's
# (target: at most 0.15), and of the exact copy's (no target).
#
#   tools/bench_clip.sh
#
# Makes the recordings once in build/bench-clip (BENCH_DIR); BENCH_FORMATS
# ("mp4 avi vob") chooses among them. BENCH_RUNS (5)
# pairs of the captions and BENCH_EXACT_RUNS (15) of the exact copy, which
# takes a tenth of a second and so varies more, alternating which goes first
# (BENCH_RUNS=0: the exact copy alone; BENCH_QVVINSPECT: another build's
# qvvinspect, to compare two builds); medians of the wall-clock times and,
# beside them, of the processor times (all threads, user and system), which
# a busy machine moves less. Needs GNU time (/usr/bin/time, Debian package
# time).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."
bin=build/bin
dir=${BENCH_DIR:-build/bench-clip}
runs=${BENCH_RUNS:-5}
exact_runs=${BENCH_EXACT_RUNS:-15}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mkdir -p "$dir/out"

for program in ffmpeg ffprobe /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "bench_clip: $program is missing" >&2; exit 1; }
done
inspect=${BENCH_QVVINSPECT:-$bin/qvvinspect}
[ -x "$inspect" ] || { echo "bench_clip: build qvvinspect first (./setup.sh)" >&2; exit 1; }
[ -f "$font" ] || { echo "bench_clip: $font is missing (Debian package fonts-dejavu-core)" >&2; exit 1; }

source=$dir/CAR12-front/front_20150611154500.mp4
if [ ! -s "$source" ]; then
  echo "making the 60 s 1080p recording..."
  mkdir -p "$dir/CAR12-front"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=s=1920x1080:r=25:d=60" \
    -f lavfi -i "sine=frequency=440:duration=60" -c:v libx264 -preset veryfast -g 50 -bf 2 \
    -c:a aac -b:a 128k "$source.part.mp4"
  mv "$source.part.mp4" "$source"
fi


# The same recording as older systems write it: an AVI with MPEG-4 Part 2
# (packed B-frames) and MP3, and an MPEG-2 program stream.
for kind in avi vob; do
  target=$dir/CAR12-front/front_20150611154500.$kind
  [ -s "$target" ] && continue
  echo "making its $kind copy..."
  if [ "$kind" = avi ]; then
    ffmpeg -hide_banner -loglevel error -y -i "$source" -c:v mpeg4 -q:v 3 -bf 2 -g 50 -c:a libmp3lame -b:a 128k \
      "$target.part.avi"
  else
    ffmpeg -hide_banner -loglevel error -y -i "$source" -c:v mpeg2video -q:v 3 -bf 2 -g 15 -c:a mp2 -b:a 192k \
      -f vob "$target.part.vob"
  fi
  mv "$target.part.$kind" "$target"
done

# ffmpeg's caption: the same four lines, the clock and frame from its own counts.
caption=$dir/caption.txt
printf '%s\n' '2015-06-11 %{pts:hms} (camera clock, from the file name)' 'CAR12-front' \
  'frame %{frame_num} of 1500' 'front_20150611154500.mp4' >"$caption"

# One run of a command: "WALL_MS CPU_MS": the wall-clock time to the
# microsecond from the shell's clock (GNU time gives only hundredths of a
# second, as much as a tenth of an exact copy), and the processor time of all
# its threads (user and system) from GNU time.
measure() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%U %S" -o "$dir/time.txt" "$@" >"$dir/readback.txt" 2>&1 || { echo "bench_clip: failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" '{ printf "%d %d\n", (e - s) * 1000, ($1 + $2) * 1000 }' "$dir/time.txt"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

declare -A muxer=([mp4]=mp4 [avi]=avi [vob]=vob)
declare -A target=([mp4]=1.0 [avi]=1.0 [vob]=1.0)
frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
# The median of field 1 (wall) or 2 (processor) of a list of runs.
med() { printf '%s\n' "${@:2}" | awk -v f="$1" '{ print $f }' | median; }
readback_ms() { awk '/^read back:/ { print $(NF - 1) }' "$dir/readback.txt"; }

echo "runs: $exact_runs exact-copy pairs, $runs captions pairs of each recording; wall and processor ms of each run:"
for kind in ${BENCH_FORMATS:-mp4 avi vob}; do
  recording=$dir/CAR12-front/front_20150611154500.$kind
  ours_exact=("$inspect" --clip "$recording" --from 00:00:20.520 --to 00:00:39.960 --out "$dir/out/exact.$kind")
  peer_exact=(ffmpeg -hide_banner -loglevel error -y -ss 20.52 -to 40 -i "$recording" -c copy -f "${muxer[$kind]}"
    "$dir/out/peer-exact.$kind")
  ours_captions=("$inspect" --clip "$recording" --from 00:00:20.520 --to 00:00:39.960
    --captions clock,camera,frame,name --out "$dir/out/captions-$kind.mp4")
  peer_captions=(ffmpeg -hide_banner -loglevel error -y -ss 20.52 -to 40 -i "$recording"
    -vf "drawtext=fontfile=$font:textfile=$caption:fontsize=36:fontcolor=white:box=1:boxcolor=black@0.7:boxborderw=9:x=18:y=h-th-27"
    -c:v libx264 -preset veryfast -crf 18 -c:a aac -b:a 128k "$dir/out/peer-captions-$kind.mp4")

  ours_e=(); peer_e=(); ours_c=(); peer_c=(); read_c=(); read_e=()
  for ((i = 0; i < exact_runs; i++)); do
    if ((i % 2 == 0)); then
      ours_e+=("$(measure "${ours_exact[@]}")"); read_e+=("$(readback_ms)"); peer_e+=("$(measure "${peer_exact[@]}")")
    else
      peer_e+=("$(measure "${peer_exact[@]}")"); ours_e+=("$(measure "${ours_exact[@]}")"); read_e+=("$(readback_ms)")
    fi
  done
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      ours_c+=("$(measure "${ours_captions[@]}")"); read_c+=("$(readback_ms)"); peer_c+=("$(measure "${peer_captions[@]}")")
    else
      peer_c+=("$(measure "${peer_captions[@]}")"); ours_c+=("$(measure "${ours_captions[@]}")"); read_c+=("$(readback_ms)")
    fi
  done
  oe=$(med 1 "${ours_e[@]}"); pe=$(med 1 "${peer_e[@]}"); oec=$(med 2 "${ours_e[@]}"); pec=$(med 2 "${peer_e[@]}")
  echo "$kind:"
  echo "  exact copy: qvvinspect $(printf '%s ' "${ours_e[@]/ //}")/ ffmpeg $(printf '%s ' "${peer_e[@]/ //}")"
  echo "  frames shown: exact copy $(frames "$dir/out/exact.$kind"), ffmpeg -c copy $(frames "$dir/out/peer-exact.$kind")"
  awk -v k="$kind" -v t="${target[$kind]}" -v o="$oe" -v p="$pe" -v oc="$oec" -v pc="$pec" 'BEGIN { r = p / o; printf "%s exact copy: qvvinspect %d ms, ffmpeg -c copy %d ms: speed %.2f x ffmpeg (target >= %.1f): %s; processor time %d vs %d ms: %.2f x\n", k, o, p, r, t, (r >= t ? "met" : "NOT met"), oc, pc, oc / pc }'
  rbe=$(printf '%s\n' "${read_e[@]}" | median)
  awk -v k="$kind" -v b="$rbe" -v o="$oe" 'BEGIN { printf "%s exact copy read-back: %d ms of its %d ms (%.2f of it)\n", k, b, o, b / o }'
  if ((runs > 0)); then
    oc=$(med 1 "${ours_c[@]}"); pc=$(med 1 "${peer_c[@]}"); occ=$(med 2 "${ours_c[@]}"); pcc=$(med 2 "${peer_c[@]}")
    rb=$(printf '%s\n' "${read_c[@]}" | median)
    echo "  captions:   qvvinspect $(printf '%s ' "${ours_c[@]/ //}")/ ffmpeg $(printf '%s ' "${peer_c[@]/ //}"); read back ${read_c[*]} ms"
    echo "  frames shown: captions $(frames "$dir/out/captions-$kind.mp4"), ffmpeg drawtext $(frames "$dir/out/peer-captions-$kind.mp4")"
    awk -v k="$kind" -v o="$oc" -v p="$pc" -v oc="$occ" -v pc="$pcc" 'BEGIN { r = o / p; printf "%s captions: qvvinspect %d ms, ffmpeg drawtext %d ms: time %.2f x ffmpeg (target <= 1.1): %s; processor time %d vs %d ms: %.2f x\n", k, o, p, r, (r <= 1.1 ? "met" : "NOT met"), oc, pc, oc / pc }'
    awk -v k="$kind" -v b="$rb" -v o="$oc" 'BEGIN { r = b / (o - b); printf "%s read-back: %d ms of the captioned copy'"'"'s %d ms: adds %.2f of the copy without it (target <= 0.15): %s\n", k, b, o, r, (r <= 0.15 ? "met" : "NOT met") }'
  fi
done
