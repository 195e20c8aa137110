#pragma once

#include "integrity/FileCheck.h"
#include "library/UnlistedFiles.h"

#include <QRect>
#include <QString>

#include <map>
#include <string>
#include <vector>

class CDrawingSurface;

// The files of the recording event a report is printed for, as checked when
// printing began.
struct ReportEventFiles {
    std::vector<FileCheck> files;
    std::string manifestName; // the package's checksum list; empty when it has none
    // Each video's timeline (frames, length, usual rate and the findings of
    // its check), by its path; a file without an entry shows none.
    std::map<std::string, std::vector<std::string>> timelines{};
    // The files of the event's folders that the list does not show, each
    // with why, named from the package folder (whole paths when it is "").
    UnlistedFiles unlisted{};
    std::string packageDir{};
};

// The report's closing pages, "Files of this recording event": each file
// with its name, size, modification time (UTC), SHA-256 and how it stands
// against the package's checksum list, and for a video its timeline; then
// the files of the event's folders that the list does not show, one line
// each with why. As many pages as the files need.
class CEventFilesPage {
  public:
    static const QString kTitle;

    explicit CEventFilesPage(const ReportEventFiles& files) : m_files(files) {}

    // Lays the files out on pages of this size in dots at this resolution;
    // returns the page count (at least 1: a page says when there are none).
    int Paginate(const QSize& page, double dpiX, double dpiY);
    // Draws page nPage (from 1).
    void PrintPage(CDrawingSurface& surface, const QRect& page, int nPage) const;

    // The lines of one file's block.
    std::vector<QString> LinesOf(const FileCheck& check, std::size_t number) const;

  private:
    int TimelineLineCount(const FileCheck& check) const;
    // The pages hold items: each checked file, then (when there are any)
    // the heading of the files not in the list, one item for each of those
    // kept, and a last line for those not kept.
    std::size_t ItemCount() const;
    int ItemLineCount(std::size_t nItem) const;
    std::vector<QString> ItemLines(std::size_t nItem) const;

    const ReportEventFiles& m_files;
    std::vector<std::pair<std::size_t, std::size_t>> m_pages; // [first, end) items
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nLineHeight = 1;
    int m_nTextHeight = 1;
};
