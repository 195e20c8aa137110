#include "auditdlg/CZlibDeflater.h"

#include <zlib.h>

struct CZlibDeflater::Stream {
    z_stream z{};
    bool ready = false;
};

CZlibDeflater::CZlibDeflater() : m_stream(std::make_unique<Stream>())
{
    // The fastest level: pages of text and lines shrink about fourfold at
    // it, and the default level takes a third longer for a tenth less.
    m_stream->ready = deflateInit(&m_stream->z, 1) == Z_OK;
}

CZlibDeflater::~CZlibDeflater()
{
    if (m_stream->ready)
        deflateEnd(&m_stream->z);
}

bool CZlibDeflater::Compress(std::string_view data, std::string& out)
{
    out.clear();
    if (!m_stream->ready || deflateReset(&m_stream->z) != Z_OK)
        return false;
    z_stream& z = m_stream->z;
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
        out.clear();
        return false;
    }
    out.resize(out.size() - z.avail_out);
    return true;
}
