# Sourced by each benchmark: prints the machine's load average when the
# benchmark starts and again when it ends, so that a figure taken while other
# work ran on the machine can be seen as noisy.
#
# A benchmark with clean-up of its own passes it: trap 'bench_on_exit cleanup' EXIT
bench_load() {
    echo "machine load average (1, 5, 15 min) at the $1: $(cut -d' ' -f1-3 /proc/loadavg)"
}
bench_on_exit() {
    local status=$?
    "$@"
    bench_load end
    return $status
}
bench_load start
trap bench_on_exit EXIT
