#include "picture/CPictureSurface.h"

#include "frames/PictureConversion.h"

#include <QGuiApplication>

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A reply of the display, freed with it.
template <typename T> struct Reply {
    T* p = nullptr;
    explicit Reply(T* pReply) : p(pReply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

xcb_render_fixed_t Fixed(double fValue)
{
    return static_cast<xcb_render_fixed_t>(std::lround(fValue * 65536.0));
}

bool IsRgb24(const xcb_render_pictforminfo_t& format)
{
    return format.type == XCB_RENDER_PICT_TYPE_DIRECT && format.depth == 24 &&
           format.direct.red_shift == 16 && format.direct.red_mask == 0xFF &&
           format.direct.green_shift == 8 && format.direct.green_mask == 0xFF &&
           format.direct.blue_shift == 0 && format.direct.blue_mask == 0xFF && format.direct.alpha_mask == 0;
}

} // namespace

struct CPictureSurface::Server {
    xcb_connection_t* pConnection = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_render_picture_t windowPicture = XCB_NONE;
    xcb_render_pictformat_t rgbFormat = XCB_NONE;
    xcb_gcontext_t gc = XCB_NONE;
    xcb_pixmap_t pixmap = XCB_NONE;
    xcb_render_picture_t pixmapPicture = XCB_NONE;
    int nPixmapWidth = 0;
    int nPixmapHeight = 0;
    std::size_t nMaxRequestBytes = 0;
    // Memory shared with the server, where it has the extension and runs on
    // this machine: a picture goes over as one request that names it, not
    // as its bytes written down the connection and read back by the server.
    xcb_shm_seg_t sharedSegment = XCB_NONE;
    std::uint8_t* pShared = nullptr;
    std::size_t nSharedBytes = 0;
    bool bNoSharing = false;
    // The server has read the shared picture once it has answered a request
    // sent after it: the next picture is written only then.
    xcb_get_input_focus_cookie_t sharedRead{};
    bool bSharedInUse = false;

    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server()
    {
        FreeShared();
        FreePixmap();
        if (windowPicture != XCB_NONE)
            xcb_render_free_picture(pConnection, windowPicture);
        if (gc != XCB_NONE)
            xcb_free_gc(pConnection, gc);
        if (pConnection != nullptr)
            xcb_flush(pConnection);
    }
    void FreePixmap()
    {
        if (pixmapPicture != XCB_NONE)
            xcb_render_free_picture(pConnection, pixmapPicture);
        if (pixmap != XCB_NONE)
            xcb_free_pixmap(pConnection, pixmap);
        pixmapPicture = XCB_NONE;
        pixmap = XCB_NONE;
        nPixmapWidth = nPixmapHeight = 0;
    }
    void FreeShared()
    {
        WaitTillSharedRead();
        if (sharedSegment != XCB_NONE)
            xcb_shm_detach(pConnection, sharedSegment);
        if (pShared != nullptr)
            shmdt(pShared);
        sharedSegment = XCB_NONE;
        pShared = nullptr;
        nSharedBytes = 0;
    }
    void WaitTillSharedRead()
    {
        if (bSharedInUse)
            std::free(xcb_get_input_focus_reply(pConnection, sharedRead, nullptr));
        bSharedInUse = false;
    }
    // Shared memory of at least nBytes, attached by the server; false where
    // it cannot be had (then never tried again).
    bool Shared(std::size_t nBytes);
    // Finds what the window's pictures need; false where the display lacks it.
    bool Open(xcb_connection_t* pNewConnection, xcb_window_t newWindow);
};

bool CPictureSurface::Server::Open(xcb_connection_t* pNewConnection, xcb_window_t newWindow)
{
    pConnection = pNewConnection;
    window = newWindow;
    // Pixels go over as this machine holds them: 32 bits each, least
    // significant byte first (B, G, R, X).
    const xcb_setup_t* pSetup = xcb_get_setup(pConnection);
    if (pSetup == nullptr || pSetup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool bThirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(pSetup); it.rem > 0; xcb_format_next(&it))
        if (it.data->depth == 24)
            bThirtyTwoBits = it.data->bits_per_pixel == 32;
    if (!bThirtyTwoBits)
        return false;
    const xcb_query_extension_reply_t* pRender = xcb_get_extension_data(pConnection, &xcb_render_id);
    if (pRender == nullptr || !pRender->present)
        return false;
    Reply<xcb_render_query_version_reply_t> version(xcb_render_query_version_reply(
        pConnection,
        xcb_render_query_version(pConnection, XCB_RENDER_MAJOR_VERSION, XCB_RENDER_MINOR_VERSION), nullptr));
    // Transforms and filters came with version 0.6.
    if (!version || (version->major_version == 0 && version->minor_version < 6))
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        pConnection, xcb_get_window_attributes(pConnection, window), nullptr));
    Reply<xcb_render_query_pict_formats_reply_t> formats(xcb_render_query_pict_formats_reply(
        pConnection, xcb_render_query_pict_formats(pConnection), nullptr));
    if (!attributes || !formats)
        return false;
    xcb_render_pictformat_t windowFormat = XCB_NONE;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.p); screen.rem > 0;
         xcb_render_pictscreen_next(&screen))
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem > 0;
             xcb_render_pictdepth_next(&depth))
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem > 0;
                 xcb_render_pictvisual_next(&visual))
                if (visual.data->visual == attributes->visual)
                    windowFormat = visual.data->format;
    // The window must be opaque 24-bit colour (black where nothing is
    // drawn); pixmaps are made in the standard 24-bit format.
    bool bWindowRgb24 = false;
    for (auto format = xcb_render_query_pict_formats_formats_iterator(formats.p); format.rem > 0;
         xcb_render_pictforminfo_next(&format)) {
        if (IsRgb24(*format.data) && rgbFormat == XCB_NONE)
            rgbFormat = format.data->id;
        if (format.data->id == windowFormat)
            bWindowRgb24 = IsRgb24(*format.data);
    }
    if (rgbFormat == XCB_NONE || !bWindowRgb24)
        return false;
    windowPicture = xcb_generate_id(pConnection);
    xcb_render_create_picture(pConnection, windowPicture, window, windowFormat, 0, nullptr);
    gc = xcb_generate_id(pConnection);
    xcb_create_gc(pConnection, gc, window, 0, nullptr);
    nMaxRequestBytes = std::size_t(xcb_get_maximum_request_length(pConnection)) * 4u;
    return nMaxRequestBytes > 1024;
}

bool CPictureSurface::Server::Shared(std::size_t nBytes)
{
    if (bNoSharing)
        return false;
    if (nBytes <= nSharedBytes)
        return true;
    FreeShared();
    const xcb_query_extension_reply_t* pExtension = xcb_get_extension_data(pConnection, &xcb_shm_id);
    if (pExtension == nullptr || pExtension->present == 0) {
        bNoSharing = true;
        return false;
    }
    const int nId = shmget(IPC_PRIVATE, nBytes, IPC_CREAT | 0600);
    if (nId < 0) {
        bNoSharing = true;
        return false;
    }
    void* pMemory = shmat(nId, nullptr, 0);
    if (pMemory == reinterpret_cast<void*>(-1)) {
        shmctl(nId, IPC_RMID, nullptr);
        bNoSharing = true;
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(pConnection);
    xcb_generic_error_t* pError =
        xcb_request_check(pConnection, xcb_shm_attach_checked(pConnection, segment, static_cast<std::uint32_t>(nId), 1));
    // Marked for removal at once: it goes when the server and this process
    // have both let it go, however either ends.
    shmctl(nId, IPC_RMID, nullptr);
    if (pError != nullptr) {
        // A server on another machine cannot see this machine's memory.
        std::free(pError);
        shmdt(pMemory);
        bNoSharing = true;
        return false;
    }
    sharedSegment = segment;
    pShared = static_cast<std::uint8_t*>(pMemory);
    nSharedBytes = nBytes;
    return true;
}

CPictureSurface::CPictureSurface(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pointer's presses, drags and wheel are not taken here: they go on
    // to the picture's own widget, as when it paints the picture itself.
}

CPictureSurface::~CPictureSurface() = default;

bool CPictureSurface::IsAvailable()
{
    if (!m_bTried) {
        m_bTried = true;
        auto* pX11 =
            qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (pX11 != nullptr && pX11->connection() != nullptr) {
            auto pServer = std::make_unique<Server>();
            if (pServer->Open(pX11->connection(), static_cast<xcb_window_t>(winId())))
                m_pServer = std::move(pServer);
        }
    }
    return m_pServer != nullptr;
}

bool CPictureSurface::Draw(const QImage& image, const QRectF& source, const QRectF& target, bool bSmooth)
{
    if (!IsAvailable() || image.isNull() || source.isEmpty() || target.isEmpty())
        return false;
    m_image = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    m_source = source;
    m_target = target;
    m_bSmooth = bSmooth;
    return Compose();
}

std::uint8_t* CPictureSurface::SharedPixels(int nWidth, int nHeight, int& nStride)
{
    if (!IsAvailable() || nWidth <= 0 || nHeight <= 0 || nWidth > 32767 || nHeight > 32767)
        return nullptr;
    // The picture kept for redrawing may lie where the next one goes, or in
    // memory about to be let go.
    if (m_image.constBits() == m_pServer->pShared)
        m_image = QImage();
    nStride = ConvertedRowBytes(nWidth);
    if (!m_pServer->Shared(std::size_t(nStride) * std::size_t(nHeight)))
        return nullptr;
    m_pServer->WaitTillSharedRead();
    return m_pServer->pShared;
}

void CPictureSurface::paintEvent(QPaintEvent* /*pEvent*/)
{
    if (!m_image.isNull())
        Compose();
}

bool CPictureSurface::Compose()
{
    Server& server = *m_pServer;
    xcb_connection_t* pConnection = server.pConnection;
    const int nWidth = m_image.width();
    const int nHeight = m_image.height();
    if (nWidth > 32767 || nHeight > 32767)
        return false;
    if (nWidth != server.nPixmapWidth || nHeight != server.nPixmapHeight) {
        server.FreePixmap();
        server.pixmap = xcb_generate_id(pConnection);
        xcb_create_pixmap(pConnection, 24, server.pixmap, server.window, static_cast<std::uint16_t>(nWidth),
                          static_cast<std::uint16_t>(nHeight));
        server.pixmapPicture = xcb_generate_id(pConnection);
        xcb_render_create_picture(pConnection, server.pixmapPicture, server.pixmap, server.rgbFormat, 0,
                                  nullptr);
        server.nPixmapWidth = nWidth;
        server.nPixmapHeight = nHeight;
    }
    const std::size_t nRow = std::size_t(nWidth) * 4u;
    const bool bInShared = server.pShared != nullptr && m_image.constBits() == server.pShared;
    if (bInShared || server.Shared(nRow * std::size_t(nHeight))) {
        // A picture converted into the shared memory goes as it lies there;
        // another is copied in first.
        std::size_t nSharedRow = std::size_t(m_image.bytesPerLine());
        if (!bInShared) {
            server.WaitTillSharedRead();
            nSharedRow = nRow;
            for (int y = 0; y < nHeight; ++y)
                std::memcpy(server.pShared + nRow * std::size_t(y), m_image.constScanLine(y), nRow);
        }
        xcb_shm_put_image(pConnection, server.pixmap, server.gc, static_cast<std::uint16_t>(nSharedRow / 4u),
                          static_cast<std::uint16_t>(nHeight), 0, 0, static_cast<std::uint16_t>(nWidth),
                          static_cast<std::uint16_t>(nHeight), 0, 0, 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          server.sharedSegment, 0);
    } else {
        // The part's pixels in strips that each fit one request.
        const int nRowsAtOnce = std::max(1, static_cast<int>((server.nMaxRequestBytes - 64u) / nRow));
        for (int y = 0; y < nHeight; y += nRowsAtOnce) {
            const int nRows = std::min(nRowsAtOnce, nHeight - y);
            std::vector<std::uint8_t> arrStrip;
            const std::uint8_t* pData = m_image.constScanLine(y);
            if (std::size_t(m_image.bytesPerLine()) != nRow) {
                arrStrip.resize(nRow * std::size_t(nRows));
                for (int i = 0; i < nRows; ++i)
                    std::memcpy(arrStrip.data() + nRow * std::size_t(i), m_image.constScanLine(y + i), nRow);
                pData = arrStrip.data();
            }
            xcb_put_image(pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, server.pixmap, server.gc,
                          static_cast<std::uint16_t>(nWidth), static_cast<std::uint16_t>(nRows), 0,
                          static_cast<std::int16_t>(y), 0, 24,
                          static_cast<std::uint32_t>(nRow * std::size_t(nRows)), pData);
        }
    }
    // A window pixel's centre maps back to the source point under it: the
    // source rectangle's corner plus its distance from the target's corner,
    // over the scale.
    // The window's pixels are the screen's: the target in them.
    const double fRatio = devicePixelRatioF();
    const QRectF target(m_target.topLeft() * fRatio, m_target.size() * fRatio);
    const double fScaleX = target.width() / m_source.width();
    const double fScaleY = target.height() / m_source.height();
    const xcb_render_transform_t transform = {Fixed(1.0 / fScaleX),
                                              0,
                                              Fixed(m_source.x() - target.x() / fScaleX),
                                              0,
                                              Fixed(1.0 / fScaleY),
                                              Fixed(m_source.y() - target.y() / fScaleY),
                                              0,
                                              0,
                                              Fixed(1.0)};
    xcb_render_set_picture_transform(pConnection, server.pixmapPicture, transform);
    const char* strFilter = m_bSmooth ? "bilinear" : "nearest";
    xcb_render_set_picture_filter(pConnection, server.pixmapPicture,
                                  static_cast<std::uint16_t>(std::strlen(strFilter)), strFilter, 0, nullptr);
    // Copied, not blended: beyond the part nothing is drawn from, which on
    // an opaque window is black.
    xcb_render_composite(pConnection, XCB_RENDER_PICT_OP_SRC, server.pixmapPicture, XCB_NONE,
                         server.windowPicture, 0, 0, 0, 0, 0, 0,
                         static_cast<std::uint16_t>(std::ceil(width() * fRatio)),
                         static_cast<std::uint16_t>(std::ceil(height() * fRatio)));
    if (server.pShared != nullptr) {
        server.sharedRead = xcb_get_input_focus(pConnection);
        server.bSharedInUse = true;
    }
    xcb_flush(pConnection);
    return true;
}
