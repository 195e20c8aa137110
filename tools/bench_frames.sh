#!/usr/bin/env bash
# Exact frames: steps, their speed, and the frame index, side by side with
# their references in one run.
#
#   tools/bench_frames.sh
#
# Makes (once, in build/bench-frames) a 60 s 1920 x 1080 H.264 clip at
# 25 fps with B-frames and a key frame every 250 frames, its frame number
# drawn into every picture, an MPEG-TS and an AVI copy of it, an MPEG-2
# program stream (.mpg) and an MPEG-4 Part 2 AVI with B-frames made from it
# (the last for the index's time alone), and a 2-hour 640 x 360 clip. Then, on
# each of the four 60 s clips, the player view steps back and
# forward from BENCH_COUNT (200) random frames, each step checked through
# the snapshot's pixels and timed from the key to the new picture on screen;
# beside it the limit (FFmpeg decoding from the previous key frame to that
# frame) and mpv's own frame-back-step through its JSON IPC socket, timed to
# its playback-restart event. Last the index: its time against
# `ffprobe -show_packets` on the same file (target <= 5 %; <= 25 % for the
# TS and the program stream, which have no index of their own and are read
# packet by packet; <= 50 % for the AVI, which keeps no presentation times:
# its display order is read from the H.264 slice headers) and its bytes per
# frame (target <= 16).
#
# Needs ffmpeg and ffprobe; mpv (Debian package mpv) and python3 for the
# peer, which is left out with a note when missing. Uses $DISPLAY or a
# private Xvfb. BENCH_COUNT, BENCH_LIMIT_COUNT and BENCH_PEER_COUNT (50
# frames each for the limit and mpv), BENCH_LONG_SECONDS (7200) and
# BENCH_DIR change the run.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."
bin=build/bin
dir=${BENCH_DIR:-build/bench-frames}
count=${BENCH_COUNT:-200}
# The limit and mpv decode a whole interval for each frame: a sample of the
# frames is enough for their median, and keeps the run within minutes.
limit_count=${BENCH_LIMIT_COUNT:-50}
peer_count=${BENCH_PEER_COUNT:-50}
long_seconds=${BENCH_LONG_SECONDS:-7200}
mkdir -p "$dir"

for program in ffmpeg ffprobe; do
  command -v "$program" >/dev/null || { echo "bench_frames: $program is missing (Debian package ffmpeg)" >&2; exit 1; }
done
[ -x "$bin/bench_frames" ] || { echo "bench_frames: build it first (./setup.sh)" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 50))"
  Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  stop_xvfb() { kill "$xvfb" 2>/dev/null || true; }
  trap 'bench_on_exit stop_xvfb' EXIT
  export DISPLAY=$display
  sleep 1
fi
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1

# The frame number in 16 blocks across the top eighth, white for a set bit.
counter() { # width height seconds
  echo "nullsrc=s=16x1:r=25:d=$3,geq=lum='255*mod(floor(N/pow(2\,X))\,2)':cb=128:cr=128,scale=$1:$(($2 / 8)):flags=neighbor"
}
if [ ! -s "$dir/clip.mp4" ]; then
  # The fastest preset keeps the B-frames it is told to make (three between
  # each pair of others, a fixed pattern); CABAC and the loop filter on, as
  # in a camera's Main profile, so decoding costs what it costs there.
  echo "making the 60 s 1920 x 1080 clip (two to three minutes)..."
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=s=1920x1080:r=25:d=60" \
    -f lavfi -i "$(counter 1920 1080 60)" \
    -filter_complex "[0:v][1:v]overlay=0:0:shortest=1,format=yuv420p" \
    -c:v libx264 -preset ultrafast -bf 3 -g 250 -keyint_min 250 -sc_threshold 0 \
    -x264-params cabac=1:deblock=1,0,0 "$dir/clip.mp4.part.mp4"
  mv "$dir/clip.mp4.part.mp4" "$dir/clip.mp4"
fi
if [ ! -s "$dir/clip.ts" ]; then
  ffmpeg -hide_banner -loglevel error -y -i "$dir/clip.mp4" -c copy -f mpegts "$dir/clip.ts"
fi
# The same H.264 in an AVI (an index of its own, but no presentation
# times), and the clip as MPEG-2 in a program stream (no index of its own)
# as older in-car systems write them.
if [ ! -s "$dir/clip.avi" ]; then
  ffmpeg -hide_banner -loglevel error -y -i "$dir/clip.mp4" -c copy "$dir/clip.part.avi"
  mv "$dir/clip.part.avi" "$dir/clip.avi"
fi
if [ ! -s "$dir/clip.mpg" ]; then
  echo "making the MPEG-2 program stream copy (a minute or two)..."
  ffmpeg -hide_banner -loglevel error -y -i "$dir/clip.mp4" -c:v mpeg2video -b:v 12M -maxrate 15M \
    -bufsize 2M -bf 2 -g 15 -f vob "$dir/clip.part.mpg"
  mv "$dir/clip.part.mpg" "$dir/clip.mpg"
fi
if [ ! -s "$dir/clip-mpeg4.avi" ]; then
  echo "making the MPEG-4 Part 2 AVI copy (a minute)..."
  ffmpeg -hide_banner -loglevel error -y -i "$dir/clip.mp4" -c:v mpeg4 -q:v 4 -bf 2 -g 250 -an \
    "$dir/clip-mpeg4.part.avi"
  mv "$dir/clip-mpeg4.part.avi" "$dir/clip-mpeg4.avi"
fi
long="$dir/long-${long_seconds}s.mp4"
if [ ! -s "$long" ]; then
  echo "making the $long_seconds s 640 x 360 clip..."
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=s=640x360:r=25:d=60" \
    -c:v libx264 -preset veryfast -g 250 "$dir/long-part.mp4"
  ffmpeg -hide_banner -loglevel error -y -stream_loop $((long_seconds / 60 - 1)) -i "$dir/long-part.mp4" \
    -c copy "$long.part.mp4"
  mv "$long.part.mp4" "$long"
  rm -f "$dir/long-part.mp4"
fi

milliseconds() { # command... : wall-clock milliseconds of one run
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

echo "== frame index vs ffprobe -show_packets"
for file in "$dir/clip.mp4" "$dir/clip.ts" "$dir/clip.avi" "$dir/clip.mpg" "$dir/clip-mpeg4.avi" "$long"; do
  # A file without an index of its own is read packet by packet, as ffprobe
  # reads it: the target there is a quarter of ffprobe's time; without
  # presentation times, half of it.
  case "$file" in
  *.ts | *.mpg) target=0.25 ;;
  *.avi) target=0.5 ;;
  *) target=0.05 ;;
  esac
  line=$("$bin/bench_frames" "$file" 0 | grep '^index:')
  ours_ms=$(echo "$line" | sed -E 's/.* in ([0-9.]+) ms.*/\1/')
  packets_ms=$(echo "$line" | sed -E 's/.* alone ([0-9.]+) ms.*/\1/')
  probe_ms=$(milliseconds ffprobe -v error -show_packets "$file")
  printf '%s: %s\n  ffprobe -show_packets %d ms; ratio %s (target <= %s), from the packets alone %s\n' \
    "$(basename "$file")" "$line" "$probe_ms" \
    "$(awk -v a="$ours_ms" -v b="$probe_ms" 'BEGIN { printf "%.3f", a / b }')" "$target" \
    "$(awk -v a="$packets_ms" -v b="$probe_ms" 'BEGIN { printf "%.3f", a / b }')"
done

mpv_steps() { # file: mpv's frame-back-step from the same random frames
  if ! command -v mpv >/dev/null || ! command -v python3 >/dev/null; then
    echo "mpv or python3 is missing (Debian packages mpv, python3): no peer figures"
    return
  fi
  python3 - "$1" "$peer_count" "$dir/mpv.sock" <<'PY'
import json, os, random, socket, statistics, subprocess, sys, time
clip, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
name = os.path.basename(clip)

class PeerFailed(Exception):
    pass
if os.path.exists(path):
    os.remove(path)
mpv = subprocess.Popen(["mpv", "--no-config", "--pause", "--vo=x11", "--ao=null", "--hr-seek=yes",
                        "--input-ipc-server=" + path, "--geometry=1280x720", clip],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
for _ in range(200):
    if os.path.exists(path):
        break
    time.sleep(0.05)
def send(*command):
    sock.sendall((json.dumps({"command": list(command)}) + "\n").encode())
def wait(event, what):
    # mpv ends, stalls or answers garbage: the peer failed on this file, and
    # the benchmark says so and goes on with the next.
    while True:
        try:
            line = reader.readline()
        except (socket.timeout, OSError):
            raise PeerFailed("no picture within 20 s %s" % what)
        if not line:
            raise PeerFailed("mpv ended %s" % what)
        try:
            message = json.loads(line)
        except ValueError:
            raise PeerFailed("an unreadable answer %s" % what)
        if message.get("event") == event:
            return
frames = int(subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                             "stream=nb_read_packets", "-of", "csv=p=0", clip], capture_output=True, text=True).stdout.split()[0])
rng = random.Random(19)
times = []
try:
    if not os.path.exists(path):
        raise PeerFailed("no control socket")
    sock = socket.socket(socket.AF_UNIX)
    sock.settimeout(20)
    sock.connect(path)
    reader = sock.makefile("r")
    for _ in range(count):
        frame = rng.randint(1, frames - 2)
        send("seek", "%.3f" % (frame / 25.0), "absolute+exact")
        wait("playback-restart", "after the seek to frame %d" % frame)
        start = time.perf_counter()
        send("frame-back-step")
        wait("playback-restart", "after the step back from frame %d" % frame)
        times.append((time.perf_counter() - start) * 1000)
    send("quit")
    mpv.wait(timeout=30)
except (PeerFailed, OSError, subprocess.TimeoutExpired) as failure:
    mpv.kill()
    mpv.wait()
    print("mpv: %s on %s (%d of %d steps measured before it); no peer figure for this file"
          % (failure, name, len(times), count))
    sys.exit(0)
times.sort()
print("mpv frame-back-step (%d frames): median %.1f ms, 95%% %.1f ms" % (len(times), statistics.median(times), times[min(len(times) - 1, len(times) * 95 // 100)]))
PY
}

for file in "$dir/clip.mp4" "$dir/clip.ts" "$dir/clip.avi" "$dir/clip.mpg"; do
  echo "== $(basename "$file"): $count random frames, back and forward"
  "$bin/bench_frames" "$file" "$count" "$limit_count" | grep -v '^index:'
  mpv_steps "$file" || echo "mpv: the peer's run on $(basename "$file") failed; no peer figure for this file"
done
