#!/usr/bin/env bash
# Makes the README's pictures in doc/screenshots/ from the build in build/:
# the player is started on a private Xvfb display (1024 x 768) on a fresh
# demo package, plays its first video, zooms and brightens one of its frames,
# takes two snapshots, and its main
# window, Snapshots page, SnapShot Notes dialog and expanded Audit Log dialog
# are saved; page 1 of the printed audit report comes from
# `qvvinspect --report` through pdftoppm, and a marker's page of the printed
# review of the markers the run made from `qvvinspect --review`; and a clip's
# band, its "Export Clip" dialog, the dialog of the cameras' clips side by side
# and their progress; Redact mode on a paused frame with a region drawn, and
# the page of the printed review of a redacted copy that `qvvinspect
# --redact` made. Colours are reduced with pngquant.
# The pictures are only ever made by this script, never edited by hand.
#
#   tools/make_screenshots.sh [BUILD_DIR]
#
# Needs: ./setup.sh run once (Xvfb, ffmpeg, poppler-utils), and pngquant
# (Debian package pngquant).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
out=doc/screenshots
for tool in Xvfb pdftoppm pdftotext pdfinfo pngquant ffmpeg; do
    command -v "$tool" >/dev/null || { echo "make_screenshots: $tool is missing (see the Debian packages above)" >&2; exit 1; }
done
for program in qvv_screenshots qvvinspect; do
    [[ -x $build/bin/$program ]] || { echo "make_screenshots: build $build/bin/$program first (./setup.sh)" >&2; exit 1; }
done
# The player's start-up stops at a message box without the engine's plugins
# beside it, which building qvvplayer links there.
[[ -e $build/bin/plugins ]] || { echo "make_screenshots: build qvvplayer first ($build/bin/plugins is missing)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-screenshots-XXXXXX")
xvfb_pid=""
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf -- "$work"
}
trap cleanup EXIT

Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "make_screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# The player's settings, runtime and temporary folders are private to the run.
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1 HOME=$work/home
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"
# No sound card needed: the engine's sound goes to a null device.
printf 'pcm.!default {\n    type null\n}\n' >"$HOME/.asoundrc"

tools/make_demo_package.sh "$work/demo" >/dev/null
mkdir -p "$work/shots"
"$build/bin/qvv_screenshots" "$work/demo/demo.qvplayer" "$work/shots"

# Page 1 of the printed report of the first recording event's audit log.
log=$(find "$work/demo" -name '*.qvva' | sort | head -n1)
"$build/bin/qvvinspect" --audit "$log" --report "$work/report.pdf" >/dev/null
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/report.pdf" "$work/shots/report-page1"
# The printed review of the markers the run made: the page of its first
# marker in clock order (the range on the first video).
"$build/bin/qvvinspect" --review "$work/demo" --report "$work/review.pdf" --reviewer "A. Reviewer" >/dev/null
pdftoppm -png -r 60 -f 2 -l 2 -singlefile "$work/review.pdf" "$work/shots/review-page"
# A redacted copy of the first video (a box covered on every frame,
# its second second muted), entered in the disclosure record, and its page
# of the printed review made after it.
video=$(find "$work/demo" -name 'BWC21_*_0003.ts' | head -n1)
cat >"$work/plan.json" <<'PLAN'
{"regions": [{"label": "plate 1", "effect": "solid", "from": 1, "to": 60,
              "keys": [{"frame": 1, "x": 32, "y": 163, "w": 100, "h": 36}]}],
 "audio": [{"from": "00:00:01.000", "to": "00:00:02.000", "channels": "both", "effect": "mute"}]}
PLAN
mkdir -p "$work/release"
"$build/bin/qvvinspect" --redact "$video" --plan "$work/plan.json" --out "$work/release/Video-1 redacted.mp4" >/dev/null
"$build/bin/qvvinspect" --review "$work/demo" --report "$work/redacted.pdf" --reviewer "A. Reviewer" >/dev/null
pages=$(pdfinfo "$work/redacted.pdf" | awk '/^Pages:/ {print $2}')
page=""
for ((n = 1; n <= pages; n++)); do
    if pdftotext -f "$n" -l "$n" "$work/redacted.pdf" - | grep -q '^Redacted copy 1 of'; then page=$n; break; fi
done
[[ -n $page ]] || { echo "make_screenshots: the printed review has no redacted copy's page" >&2; exit 1; }
pdftoppm -png -r 60 -f "$page" -l "$page" -singlefile "$work/redacted.pdf" "$work/shots/redacted-copy-page"

mkdir -p "$out"
for shot in main-window zoomed-frame zoomed-playing snapshots-page snapshot-notes audit-log all-cameras report-page1 \
    markers-page marker-dialog review-page clip-band clip-dialog clip-cameras-dialog clip-progress redact-mode \
    redacted-copy-page; do
    pngquant --force --strip --speed 1 --quality 50-90 --output "$out/$shot.png" -- "$work/shots/$shot.png"
done
du -ch "$out"/*.png | tail -n1
