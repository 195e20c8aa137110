#!/usr/bin/env bash
# Fuzzes one reader of outside input with libFuzzer for a while.
#
#   tools/fuzz.sh TARGET SECONDS      e.g. tools/fuzz.sh fuzz_audit_log 600
#   tools/fuzz.sh --list              the targets
#
# Builds the targets with clang into build-fuzz/ first when needed. The run
# starts from the seed corpus in tests/fuzz/corpus/TARGET (which it never
# changes) and grows a working corpus in build-fuzz/corpus/TARGET. A crash,
# a leak, a hang of more than 10 s on one input or more than 2 GiB of memory
# ends the run with status 1 and keeps the input in build-fuzz/findings/TARGET/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
targets=(fuzz_audit_log fuzz_video_metadata fuzz_manifest fuzz_h264_access_units)

if [[ ${1:-} == --list ]]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi
if [[ $# -ne 2 || ! $2 =~ ^[0-9]+$ ]]; then
    echo "usage: tools/fuzz.sh TARGET SECONDS  (targets: ${targets[*]})" >&2
    exit 64
fi
target=$1
seconds=$2
known=0
for t in "${targets[@]}"; do [[ $t == "$target" ]] && known=1; done
if [[ $known -eq 0 ]]; then
    echo "fuzz: unknown target $target (targets: ${targets[*]})" >&2
    exit 64
fi
for tool in clang clang++; do
    command -v "$tool" >/dev/null || {
        echo "fuzz: $tool is missing; install the Debian packages 'clang' and 'libclang-rt-14-dev'" >&2
        exit 2
    }
done

build=build-fuzz
if [[ ! -f $build/build.ninja ]]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVV_FUZZ=ON \
        -DQVV_BUILD_TESTS=OFF -DQVV_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" --target "$target" >/dev/null

seeds=tests/fuzz/corpus/$target
corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"

echo "fuzz: $target for $seconds s (seeds: $seeds)"
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" >"$build/$target.log" 2>&1 || status=$?
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$build/$target.log" | sed 's/^/fuzz:   /' || true
if [[ $status -ne 0 ]]; then
    grep -E 'ERROR|SUMMARY|Test unit written' "$build/$target.log" | sed 's/^/fuzz:   /' >&2 || true
    echo "fuzz: $target FAILED (status $status); the input is kept in $findings/, the log in $build/$target.log" >&2
    exit 1
fi
echo "fuzz: $target passed"
