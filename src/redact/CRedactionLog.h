#pragma once

#include "redact/CRedactionRegion.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A redacted copy's log (NAME.redaction.json, as CRedactionExport writes it)
// read back: the copy's name and SHA-256, the source with its SHA-256 and
// checksum-list state, the frames copied, every region drawn in with its
// keys, the sound ranges and notes, and who made it when. Read by the plan's
// own JSON reader, at most kMaxBytes; a log that lacks what every log holds,
// or whose regions are no regions, is refused with the reason.
class CRedactionLog {
  public:
    // A log holds at most a plan's regions with their keys written a little
    // longer, and its notes: twice the plan's limit.
    static constexpr std::size_t kMaxBytes = 32u << 20;

    struct Region {
        CRedactionRegion region;
        std::string strSource; // "drawn", "tracked", "suggested, accepted"
    };
    struct Sound {
        std::string strFrom; // media times, "00:00:02.000"
        std::string strTo;
        std::string strChannels;
        std::string strEffect;
        std::string strAsGiven; // the clock times the plan gave, or empty
    };

    // Reads a regular file of at most kMaxBytes, never through a link;
    // nullopt with the reason.
    static std::optional<CRedactionLog> Read(const std::string& strPath, std::string& strError);
    static std::optional<CRedactionLog> Parse(std::string_view text, std::string& strError);

    std::string m_strCopyName;
    std::string m_strCopySha256;
    std::string m_strSourcePath;
    std::string m_strSourceSha256; // or why the source could not be hashed
    std::string m_strPackage;
    std::string m_strChecksumList;
    int m_nFirst = 0; // the frames copied, from 0
    int m_nLast = 0;
    int m_nCount = 0;
    std::string m_strVideo;
    std::string m_strSound;
    std::string m_strPlan;
    std::vector<Region> m_arrRegions;
    std::vector<Sound> m_arrSound;
    std::vector<std::string> m_arrNotes;
    std::string m_strMadeBy;
    std::string m_strMade;
    std::string m_strProgram;
};
