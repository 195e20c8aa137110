# Sourced by the benchmarks that compare the player with cvlc: like for
# like, cvlc is given the video output the player takes on this machine,
# unless BENCH_CVLC_ARGS says otherwise (set it empty for cvlc's default).
# Without a render node the player leaves the engine's OpenGL outputs out
# and draws through the plain X11 output; cvlc's default would take the
# OpenGL output, which costs several times more where nothing renders it.
bench_player_output="the engine's default (a render node is there)"
if ! compgen -G '/dev/dri/renderD*' >/dev/null; then
    bench_player_output="the plain X11 output (no render node: the OpenGL outputs are left out)"
fi
if [[ -z ${BENCH_CVLC_ARGS+set} ]]; then
    BENCH_CVLC_ARGS=
    compgen -G '/dev/dri/renderD*' >/dev/null || BENCH_CVLC_ARGS="--gl=none --gles2=none"
fi
bench_outputs_line() {
    echo "video output: qvvplayer $bench_player_output; cvlc given '${BENCH_CVLC_ARGS}'"
}
