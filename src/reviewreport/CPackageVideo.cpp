/*
 * Opens one package video at a time for its exact frames. Open places the relative path inside the
 * package, reads its frame index and builds a decoder that shares it. Picture and PlanarPicture
 * then check the frame through HasFrame before decoding. Opening the same file again returns the
 * kept decoder, or the kept reason it failed, without reading anything.
 */
#include "reviewreport/CPackageVideo.h"

#include "frames/CFrameDecoder.h"
#include "frames/CFrameIndexer.h"
#include "library/PackagePlace.h"

CPackageVideo::CPackageVideo(std::string strPackageDir, std::size_t nKeptBytes)
    : m_strPackageDir(std::move(strPackageDir)), m_nKeptBytes(nKeptBytes)
{
}

CPackageVideo::~CPackageVideo() = default;

bool CPackageVideo::Open(const std::string& strRelative, std::string& strWhy)
{
    if (strRelative == m_strFile && (m_pDecoder != nullptr || !m_strFileError.empty())) {
        strWhy = m_strFileError;
        return m_pDecoder != nullptr;
    }
    // Another file: the old decoder and index are dropped first, so a failure below leaves nothing
    // open and Count gives 0.
    m_pDecoder.reset();
    m_pIndex.reset();
    m_strFile = strRelative;
    m_strFileError.clear();
    // The path is resolved against the package folder; only a file that lies inside it is read,
    // and anything else records why.
    const PlacedFile placed = PlaceInPackage(m_strPackageDir, m_strPackageDir + "/" + strRelative);
    if (placed.place != PackagePlace::inside) {
        m_strFileError = placed.place == PackagePlace::outside   ? kLeadsOutOfPackageText
                         : placed.place == PackagePlace::missing ? "the file is not there"
                                                                 : "the file cannot be read";
        strWhy = m_strFileError;
        return false;
    }
    std::string strError;
    std::optional<CFrameIndex> index = CFrameIndexer::Read(placed.resolved, m_bStop, strError);
    if (!index) {
        m_strFileError = "its frames cannot be numbered: " + strError;
        strWhy = m_strFileError;
        return false;
    }
    // The index is shared with the decoder, which holds its own pointer to it; m_bStop is handed
    // to both reader and decoder as their stop flag.
    m_pIndex = std::make_shared<const CFrameIndex>(std::move(*index));
    m_pDecoder = std::make_unique<CFrameDecoder>(placed.resolved, m_pIndex, m_nKeptBytes, &m_bStop);
    return true;
}

int CPackageVideo::Count() const
{
    return m_pIndex ? m_pIndex->Count() : 0;
}

bool CPackageVideo::HasFrame(int nFrame, std::string& strWhy) const
{
    if (!m_pDecoder) {
        strWhy = m_strFileError.empty() ? "no file is open" : m_strFileError;
        return false;
    }
    // nFrame counts from 0 but the reason names it from 1, as markers do: index 9 reads "frame
    // 10".
    if (nFrame < 0 || nFrame >= m_pIndex->Count()) {
        strWhy = "the file has no frame " + std::to_string(static_cast<long long>(nFrame) + 1);
        return false;
    }
    return true;
}

std::string CPackageVideo::DecodeFailure() const
{
    return "the frame cannot be decoded" +
           (m_pDecoder->Error().empty() ? std::string() : ": " + m_pDecoder->Error());
}

std::unique_ptr<CFramePicture> CPackageVideo::Picture(int nFrame, std::string& strWhy)
{
    if (!HasFrame(nFrame, strWhy))
        return nullptr;
    std::unique_ptr<CFramePicture> pPicture = m_pDecoder->Picture(nFrame);
    if (!pPicture)
        strWhy = DecodeFailure();
    return pPicture;
}

AvFramePtr CPackageVideo::PlanarPicture(int nFrame, std::string& strWhy)
{
    if (!HasFrame(nFrame, strWhy))
        return nullptr;
    AvFramePtr pPicture = m_pDecoder->PlanarPicture(nFrame);
    if (!pPicture)
        strWhy = DecodeFailure();
    return pPicture;
}
