// An empty window of a given size for the playback benchmark. cvlc draws into
// it (--drawable-xid) as the engine draws into the player's video area, so
// both fit the same picture into an area of the same size and pay for the
// same pixels, bars included.
//
// Usage: bench_video_area WIDTH HEIGHT
// Prints the window's id in decimal, then keeps the window on screen until
// it is killed.

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct ConnectionCloser {
    void operator()(xcb_connection_t* pConnection) const { xcb_disconnect(pConnection); }
};

int Dimension(const char* szText)
{
    char* pEnd = nullptr;
    const long nValue = std::strtol(szText, &pEnd, 10);
    return (pEnd != szText && *pEnd == '\0' && nValue > 0 && nValue <= 16384) ? static_cast<int>(nValue) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int nWidth = argc == 3 ? Dimension(argv[1]) : 0;
    const int nHeight = argc == 3 ? Dimension(argv[2]) : 0;
    if (nWidth == 0 || nHeight == 0) {
        std::fprintf(stderr, "usage: bench_video_area WIDTH HEIGHT\n");
        return 2;
    }
    const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        std::fprintf(stderr, "bench_video_area: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* pScreen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const xcb_window_t window = xcb_generate_id(connection.get());
    const uint32_t arrValues[] = {pScreen->black_pixel};
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, pScreen->root, 0, 0,
                      static_cast<uint16_t>(nWidth), static_cast<uint16_t>(nHeight), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, pScreen->root_visual, XCB_CW_BACK_PIXEL, arrValues);
    xcb_map_window(connection.get(), window);
    if (xcb_flush(connection.get()) <= 0) {
        std::fprintf(stderr, "bench_video_area: the window was not made\n");
        return 1;
    }
    std::printf("%u\n", static_cast<unsigned>(window));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
