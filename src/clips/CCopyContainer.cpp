/*
 * Chooses the container an exact copy is written in. The choice comes either from the recording's
 * demuxer name (ForDemuxer) or from its file name alone (ForName). ForName maps an extension to a
 * demuxer name and goes through ForDemuxer, so both paths reach the same choice; it then reorders
 * the extensions so the one the file bears is proposed first. A recording in any container not
 * listed goes into Matroska with bOwn false. The remaining methods turn the choice into a
 * reviewer's words.
 */
#include "clips/CCopyContainer.h"

#include <algorithm>
#include <cctype>

namespace {

// Each byte goes through unsigned char because std::tolower takes only values of unsigned char or
// EOF.
std::string Lower(std::string strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strText;
}

const char* const kOwnWhy = "the recording's own container, whose writer keeps its packets unchanged";

// Every container made here is the recording's own, with kOwnWhy as its reason; times default to
// FromZero.
CCopyContainer Make(const char* pMuxer, const char* pName, std::vector<std::string> arrExtensions,
                    CCopyContainer::Times times = CCopyContainer::Times::FromZero)
{
    CCopyContainer container;
    container.strMuxer = pMuxer;
    container.strName = pName;
    container.strWhy = kOwnWhy;
    container.arrExtensions = std::move(arrExtensions);
    container.times = times;
    return container;
}

// The Matroska fallback: bOwn false, and the reason names the recording's container, strOther.
CCopyContainer Matroska(const std::string& strOther)
{
    CCopyContainer container = Make("matroska", "Matroska", {".mkv"});
    container.bOwn = false;
    container.strWhy = "the recording's container (" + strOther +
                       ") is not one the exact copy is written in; Matroska carries its packets as they are";
    return container;
}

} // namespace

CCopyContainer CCopyContainer::ForDemuxer(const std::string& strDemuxer, const std::string& strLongName,
                                          const std::string& strHead)
{
    // A substring test, so the reader's combined name "mov,mp4,m4a,3gp,3g2,mj2" is matched by both
    // words.
    if (strDemuxer.find("mp4") != std::string::npos || strDemuxer.find("mov") != std::string::npos)
        return Make("mp4", "MP4", {".mp4", ".mov", ".m4v"}, Times::EditList);
    // Exact names here, unlike the substring tests for MP4 and Matroska.
    if (strDemuxer == "mpegts")
        return Make("mpegts", "MPEG transport stream", {".ts", ".m2ts", ".mts"}, Times::Source);
    if (strDemuxer.find("matroska") != std::string::npos)
        return Make("matroska", "Matroska", {".mkv"});
    if (strDemuxer == "avi")
        return Make("avi", "AVI", {".avi"});
    if (strDemuxer == "asf")
        return Make("asf", "ASF (Windows Media)", {".wmv", ".asf"});
    if (strDemuxer == "mpeg") {
        // A pack header's marker bits after its start code: 01 for MPEG-2
        // (DVD's program stream), 0010 for MPEG-1.
        const bool bMpeg2 = strHead.size() >= 5 && strHead.compare(0, 4, std::string("\0\0\1\xba", 4)) == 0 &&
                            (static_cast<unsigned char>(strHead[4]) >> 6) == 1;
        return bMpeg2 ? Make("vob", "MPEG-2 program stream", {".mpg", ".mpeg", ".vob"})
                      : Make("mpeg", "MPEG-1 program stream", {".mpg", ".mpeg"});
    }
    // The reason names the demuxer's long name where it has one, else its short name.
    return Matroska(strLongName.empty() ? strDemuxer : strLongName);
}

CCopyContainer CCopyContainer::ForName(const std::string& strSource)
{
    const std::size_t nDot = strSource.find_last_of('.');
    const std::size_t nSlash = strSource.find_last_of('/');
    // An extension counts only after the last slash: "/a.b/clip" gives none, "clip.MP4" gives
    // ".mp4".
    const std::string strExtension =
        nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash)
            ? std::string()
            : Lower(strSource.substr(nDot));
    if (strExtension == ".mp4" || strExtension == ".mov" || strExtension == ".m4v")
        return ForDemuxer("mov,mp4,m4a,3gp,3g2,mj2", {}, {});
    if (strExtension == ".ts" || strExtension == ".m2ts" || strExtension == ".mts")
        return ForDemuxer("mpegts", {}, {});
    if (strExtension == ".mkv")
        return ForDemuxer("matroska,webm", {}, {});
    if (strExtension == ".avi")
        return ForDemuxer("avi", {}, {});
    if (strExtension == ".wmv" || strExtension == ".asf") {
        CCopyContainer container = ForDemuxer("asf", {}, {});
        // ForDemuxer proposes ".wmv" first; for an .asf name, ".asf" is moved to the front.
        if (strExtension == ".asf")
            std::swap(container.arrExtensions[0], container.arrExtensions[1]);
        return container;
    }
    if (strExtension == ".mpg" || strExtension == ".mpeg" || strExtension == ".vob") {
        // With no head bytes ForDemuxer cannot tell MPEG-2, so this gives the "mpeg" writer. The
        // name is made general because the version is not known.
        CCopyContainer container = ForDemuxer("mpeg", {}, {});
        container.strName = "MPEG program stream";
        if (strExtension == ".vob")
            container.arrExtensions = {".vob", ".mpg", ".mpeg"};
        return container;
    }
    // The reason names the extension without its dot (".flv" gives "flv"), or "unknown" where
    // there is none.
    return Matroska(strExtension.empty() ? std::string("unknown") : strExtension.substr(1));
}

bool CCopyContainer::TakesExtension(const std::string& strExtension) const
{
    // The list holds lower-case extensions with their dot, so ".MKV" matches and "mkv" does not.
    const std::string strLower = Lower(strExtension);
    return std::find(arrExtensions.begin(), arrExtensions.end(), strLower) != arrExtensions.end();
}

std::string CCopyContainer::NameItText(const std::string& strExtension) const
{
    std::string strNames;
    for (const std::string& strEach : arrExtensions)
        strNames += (strNames.empty() ? "" : " or ") + strEach;
    const std::string strAsked =
        strExtension.empty() ? std::string("a file without an extension") : "a " + strExtension + " file";
    return "The exact copy of this recording cannot be " + strAsked +
           ": it keeps the recording's packets as they are, in " +
           (bOwn ? "the recording's own container (" + strName + ")" : std::string("Matroska")) +
           ". Name it " + strNames + ", or choose the frame-exact copy with captions, which is an MP4 file.";
}

std::string CCopyContainer::WhereText() const
{
    // The front extension is the proposed one, so it is the one named.
    return bOwn ? "Goes into the recording's own container: " + strName + " (" + arrExtensions.front() + ")."
                : "This recording's container keeps no packets unchanged when written here: the exact copy "
                  "goes "
                  "into Matroska (.mkv).";
}
