# Sourced by the benchmark scripts that open windows.
#
# bench_use_display WORK: keeps $DISPLAY, or starts a private Xvfb (its pid
# in bench_xvfb_pid, for the script's clean-up) and points DISPLAY at it;
# then sends the player's settings, data, runtime and temporary folders into
# WORK, so a run leaves nothing in the user's folders. Returns 1 when there
# is no display and no Xvfb.
bench_xvfb_pid=""
bench_use_display() {
    local work=$1
    if [[ -z ${DISPLAY:-} ]]; then
        command -v Xvfb >/dev/null || return 1
        Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>/dev/null &
        bench_xvfb_pid=$!
        for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
        export DISPLAY=":$(head -n1 "$work/display")"
    fi
    export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1
    export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"
}
