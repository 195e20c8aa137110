#pragma once

#include "library/CContainerTimes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// How the numbered files of one camera folder (_0001, _0002, ...) follow
// each other. Where a file's name gives its own start time, different from
// the first file's, the end of the file before it (that file's start plus
// the length its container states) is put against that start: a hole when
// it ends earlier, an overlap when later. Files all named with the first
// file's time chain by length and give no such check; that is said. A file
// whose name's time and container's creation time disagree by more than a
// second is a finding too.
//
// Names give whole seconds, so only a hole or an overlap of a second or more
// is a finding; every join is listed with its figures and sources.
class CNumberedFiles {
  public:
    using ContainerReader = std::function<CContainerTimes(const std::string& path)>;

    struct Join {
        std::string strBefore; // file names
        std::string strAfter;
        // The end of the file before, and how it was found.
        long long nEndBeforeUs = 0;
        std::string strEndSource;
        // The start of the file after, and from where.
        long long nStartAfterUs = 0;
        std::string strStartSource;

        // Positive: a hole; negative: an overlap.
        long long GapUs() const { return nStartAfterUs - nEndBeforeUs; }
        bool IsFinding() const;
        // "hole of 3.000 s between A (ends 2015-06-11 15:45:03.000: ...) and B (starts ...: ...)"
        std::string Text() const;
    };

    // A file whose name and container disagree about its start.
    struct Disagreement {
        std::string strFile;
        long long nNameUs = 0;
        long long nContainerUs = 0;
        std::string Text() const;
    };

    explicit CNumberedFiles(const std::vector<std::string>& arrPaths);
    CNumberedFiles(const std::vector<std::string>& arrPaths, const ContainerReader& reader);

    const std::vector<Join>& Joins() const { return m_arrJoins; }
    const std::vector<Disagreement>& Disagreements() const { return m_arrDisagreements; }
    // What could not be checked, and why.
    const std::vector<std::string>& Notes() const { return m_arrNotes; }
    bool HasFindings() const;

  private:
    std::vector<Join> m_arrJoins;
    std::vector<Disagreement> m_arrDisagreements;
    std::vector<std::string> m_arrNotes;
};
