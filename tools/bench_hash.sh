#!/usr/bin/env bash
# Hashing benchmark: makes a package of 2 GB of video files (random data named
# .mp4, in one event of two camera folders, after a small event of three
# 4 KiB videos), then measures side by side in one run
#   - qvvinspect --hash PACKAGE against sha256sum on the same files, with the
#     page cache warm for both (target: qvvinspect's throughput >= 0.95 x
#     sha256sum's), then cold when this machine lets the caches be dropped;
#   - the peak memory of qvvinspect --hash (target <= 32 MiB whatever the
#     file size) and of qvvinspect --verify on a 1 GB checksum list and on
#     one of 3 million short lines naming as many files;
#   - how the player's window answers clicks on its play list while the 2 GB
#     are hashed (target: every click within 100 ms), and the same clicks
#     with nothing hashed, side by side (the machine's own share of waiting).
#
#   tools/bench_hash.sh        (BENCH_MB=2048 BENCH_FILES=8 BENCH_REPS=3 change the sizes)
#
# The window part needs a display: $DISPLAY, or a private Xvfb. Everything
# is made in a private temporary folder, removed at the end.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/bench_load.sh"
cd "$(dirname "$0")/.."

total_mb=${BENCH_MB:-2048}
files=${BENCH_FILES:-8}
reps=${BENCH_REPS:-3}
inspect=build/bin/qvvinspect
window=build/bin/bench_hash_window
[[ -x $inspect ]] || { echo "bench_hash: build qvvinspect first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "bench_hash: /usr/bin/time is needed (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvv-bench-hash-XXXXXX")
. tools/bench_display.sh
cleanup() {
    [[ -n $bench_xvfb_pid ]] && kill "$bench_xvfb_pid" 2>/dev/null || true
    rm -rf -- "$work"
}
trap 'bench_on_exit cleanup' EXIT

package=$work/package
event=$package/BENCH_20150101_1
mkdir -p "$event/1" "$event/2" "$package/A_20150101_1/1"
# A small first event: the window selects it first, and its clicks measure
# the window with nothing hashed.
for i in 1 2 3; do head -c 4096 /dev/urandom >"$package/A_20150101_1/1/A_20150101_000$i.mp4"; done
each_mb=$((total_mb / files))
echo "Making $files video files of $each_mb MiB..."
videos=()
for ((i = 1; i <= files; i++)); do
    printf -v video '%s/%d/BENCH_20150101_%04d.mp4' "$event" $(((i - 1) % 2 + 1)) "$i"
    head -c "${each_mb}M" /dev/urandom >"$video"
    videos+=("$video")
done
sync

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
time_run() {
    local start
    start=$(now)
    "$@" >/dev/null
    calc "$(now) - $start"
}
best() { printf '%s\n' "$@" | sort -g | head -n1; }
mb=$(calc "$each_mb * $files * 1048576 / 1e6")

compare() { # LABEL PREPARE
    local label=$1 prepare=$2 ours=() theirs=()
    for ((r = 0; r < reps; r++)); do
        $prepare
        ours+=("$(time_run "$inspect" --hash "$package")")
        $prepare
        theirs+=("$(time_run sha256sum -- "${videos[@]}")")
    done
    local o t
    o=$(best "${ours[@]}") t=$(best "${theirs[@]}")
    printf '%s: qvvinspect --hash %.2f s (%.0f MB/s), sha256sum %.2f s (%.0f MB/s); throughput ratio %.2f' \
        "$label" "$o" "$(calc "$mb / $o")" "$t" "$(calc "$mb / $t")" "$(calc "$t / $o")"
}

warm() { :; }
"$inspect" --hash "$package" >/dev/null
sha256sum -- "${videos[@]}" >/dev/null
line=$(compare "warm ($reps runs, best)" warm)
ratio=${line##* }
echo "$line (target >= 0.95: $(awk "BEGIN { print ($ratio >= 0.95) ? \"met\" : \"NOT met\" }"))"

drop() { sync && echo 3 >/proc/sys/vm/drop_caches; }
if (drop) 2>/dev/null; then
    compare "cold ($reps runs, best)" drop
    echo
else
    echo "cold: not measured (this machine does not let the page cache be dropped)"
fi

peak=$( { /usr/bin/time -f %M "$inspect" --hash "$package" >/dev/null; } 2>&1 | tail -n1)
peak_sum=$( { /usr/bin/time -f %M sha256sum -- "${videos[@]}" >/dev/null; } 2>&1 | tail -n1)
printf 'peak memory: qvvinspect --hash %.1f MiB (sha256sum %.1f MiB) (target <= 32 MiB: %s)\n' \
    "$(calc "$peak / 1024")" "$(calc "$peak_sum / 1024")" "$( ((peak <= 32768)) && echo met || echo 'NOT met')"

# A checksum list of 1 GB: half one endless line, half entries of files that
# are not there.
{
    head -c 512M /dev/zero | tr '\0' 'x'
    printf '\n'
    # yes ends on the closed pipe; that is how it stops.
    yes "$(printf '%064d' 0)  missing/BENCH_20150101_0000.mp4" | head -c 512M || true
} >"$package/manifest-sha256.txt"
verify_start=$(now)
peak=$( { /usr/bin/time -f %M "$inspect" --verify "$package" >/dev/null || true; } 2>&1 | tail -n1)
printf 'peak memory: qvvinspect --verify with a 1 GB list %.1f MiB in %.1f s (target <= 32 MiB: %s)\n' \
    "$(calc "$peak / 1024")" "$(calc "$(now) - $verify_start")" "$( ((peak <= 32768)) && echo met || echo 'NOT met')"
# 3 million short lines, each naming another file the package lacks: what
# the list names is never kept, so its length costs no memory.
seq 3000000 | awk '{ printf "%064d  missing/%d.mp4\n", 0, $1 }' >"$package/manifest-sha256.txt"
verify_start=$(now)
peak=$( { /usr/bin/time -f %M "$inspect" --verify "$package" >/dev/null || true; } 2>&1 | tail -n1)
printf 'peak memory: qvvinspect --verify with 3 million lines (%.0f MB) %.1f MiB in %.1f s (target <= 32 MiB: %s)\n' \
    "$(calc "$(stat -c %s "$package/manifest-sha256.txt") / 1e6")" "$(calc "$peak / 1024")" \
    "$(calc "$(now) - $verify_start")" "$( ((peak <= 32768)) && echo met || echo 'NOT met')"
rm -f -- "$package/manifest-sha256.txt"

if [[ ! -x $window ]]; then
    echo "window: not measured (build bench_hash_window first)"
    exit 0
fi
bench_use_display "$work" || { echo "window: not measured (no display and no Xvfb)"; exit 0; }
# Cold where possible, so the hashing reads the disk as a first look would.
(drop) 2>/dev/null || true
"$window" "$package" 2>/dev/null
