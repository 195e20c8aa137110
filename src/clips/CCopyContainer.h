#pragma once

#include <string>
#include <vector>

// The container an exact copy of a recording is written in. A recording's
// own container is kept where its writer takes the packets as they are
// (MP4, transport stream, Matroska, AVI, ASF, MPEG program stream); any
// other goes into Matroska, which carries the codecs these recordings use
// (MPEG-2, MPEG-4 Part 2, WMV, MJPEG, H.264, HEVC) unchanged. Whichever it
// is, the copy's packets are read back and compared before it is kept.
struct CCopyContainer {
    enum class Times {
        EditList, // moved so frame In is at 0, an edit list hiding the rest (MP4)
        Source,   // the recording's own (a transport stream)
        FromZero, // moved so the first frame copied is decoded at 0
    };

    std::string strMuxer;                   // the writer's short name ("avi")
    std::string strName;                    // as a reviewer reads it ("AVI")
    std::string strWhy;                     // why this container: for the provenance
    std::vector<std::string> arrExtensions; // the first is proposed
    Times times = Times::FromZero;
    bool bOwn = true; // the recording's own container

    // From the recording's demuxer; strHead: the file's first bytes (a
    // program stream's first pack tells MPEG-1 from MPEG-2).
    static CCopyContainer ForDemuxer(const std::string& strDemuxer, const std::string& strLongName,
                                     const std::string& strHead);
    // From the recording's file name alone, without reading it (what the
    // window proposes before anything is read).
    static CCopyContainer ForName(const std::string& strSource);

    bool TakesExtension(const std::string& strExtension) const;
    // Why a clip named with strExtension cannot be the exact copy, and what
    // can be done, in a reviewer's words.
    std::string NameItText(const std::string& strExtension) const;
    // Where the exact copy goes, in a reviewer's words ("This AVI's exact
    // copy is an AVI file (.avi)").
    std::string WhereText() const;
};
