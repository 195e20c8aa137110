#include "reviewreport/CMarkerPictures.h"

#include "frames/CFrameDecoder.h"
#include "frames/CFrameIndexer.h"
#include "library/PackagePlace.h"

CMarkerPictures::CMarkerPictures(std::string strPackageDir, std::size_t nKeptBytes)
    : m_strPackageDir(std::move(strPackageDir)), m_nKeptBytes(nKeptBytes)
{
}

CMarkerPictures::~CMarkerPictures() = default;

bool CMarkerPictures::OpenFile(const std::string& strRelative, std::string& strWhy)
{
    if (strRelative == m_strFile) {
        strWhy = m_strFileError;
        return m_pDecoder != nullptr;
    }
    m_pDecoder.reset();
    m_pIndex.reset();
    m_strFile = strRelative;
    m_strFileError.clear();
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
    m_pIndex = std::make_shared<const CFrameIndex>(std::move(*index));
    m_pDecoder = std::make_unique<CFrameDecoder>(placed.resolved, m_pIndex, m_nKeptBytes, &m_bStop);
    return true;
}

std::unique_ptr<CFramePicture> CMarkerPictures::Picture(const Marker& marker, const MarkerMoment& moment,
                                                        std::string& strWhy)
{
    if (!OpenFile(marker.file, strWhy))
        return nullptr;
    if (m_pIndex->Count() != marker.frameCount) {
        strWhy = "the file now holds " + std::to_string(m_pIndex->Count()) + " frames, not the " +
                 std::to_string(marker.frameCount) + " it held when marked";
        return nullptr;
    }
    if (moment.frame < 1 || moment.frame > m_pIndex->Count()) {
        strWhy = "the file has no frame " + std::to_string(moment.frame);
        return nullptr;
    }
    std::unique_ptr<CFramePicture> pPicture = m_pDecoder->Picture(static_cast<int>(moment.frame - 1));
    if (!pPicture)
        strWhy = "the frame cannot be decoded" +
                 (m_pDecoder->Error().empty() ? std::string() : ": " + m_pDecoder->Error());
    return pPicture;
}
