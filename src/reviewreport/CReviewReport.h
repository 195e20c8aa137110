#pragma once

#include "review/Marker.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDrawingSurface;
struct CFramePicture;

// What a printed review is made of: the package and its checksum list's
// state, who reviewed it and when, the markers in clock order with the
// SHA-256 each marked file has now, and the snapshots of the run.
struct ReviewReportContent {
    QString strPackage;   // the package folder
    QString strListState; // "manifest-sha256.txt: every listed file matches", "no checksum list", ...
    QString strIdentity;  // the review identity and its source
    QString strReviewer;
    QString strDate;    // when printed, ISO 8601 with the offset
    QString strProgram; // "QVV Player 3.1.2.0"
    std::vector<Marker> markers;
    // A marked file's SHA-256 now (kFileGone when gone, "" when not read).
    std::map<std::string, std::string> currentSha256;
    struct Snapshot {
        QImage picture;
        QString strHeading; // the source and its frame and clock time
        QString strNotes;
    };
    std::vector<Snapshot> snapshots;
};

// The printed review: a cover (package, checksum list, reviewer, date,
// program, and a list of the markers: title, camera, frame, clock time and
// the page it is on, continued on further pages when long), then one page per marker in clock order (camera,
// file, SHA-256, frame N of M, media time, clock time with its source, title, note, who marked it, and the
// marked frame's picture, for a range its first and last frames), then a page per snapshot of the run with
// its notes; "Page N of M" at the bottom of each. All text from the package or the review is plain text.
class CReviewReport {
  public:
    // pictures gives each marked frame's picture (null with the reason when
    // there is none); it is asked while the marker's page is drawn, so one
    // page's pictures are held at a time.
    using PictureSource = std::function<std::unique_ptr<CFramePicture>(const Marker&, const MarkerMoment&,
                                                                       std::string& strWhy)>;

    CReviewReport(const ReviewReportContent& content, PictureSource pictures);

    // Pages for a page of this size in dots at this resolution.
    int Paginate(const QSize& page, double dpi);
    int PageCount() const { return m_nPages; }
    // Draws page nPage (from 1) in the page rectangle (0, 0, W, H).
    void PrintPage(CDrawingSurface& surface, const QRect& page, int nPage) const;

    // The lines that describe a marker, as printed.
    static std::vector<QString> MarkerLines(const Marker& marker, const std::string& strCurrentSha256);

  private:
    void DrawCover(CDrawingSurface& surface, const QRect& page, int nCoverPage) const;
    // Rows of the cover's list of markers from nFirst, from y down.
    void DrawMarkerList(CDrawingSurface& surface, const QRect& page, int y, std::size_t nFirst,
                        std::size_t nCount) const;
    // The page a marker (by its place in the list) is printed on.
    int MarkerPage(std::size_t nMarker) const;
    // Where the cover's list begins.
    int CoverListTop(int nPageHeight) const;
    void DrawMarker(CDrawingSurface& surface, const QRect& page, std::size_t nMarker) const;
    void DrawSnapshot(CDrawingSurface& surface, const QRect& page, std::size_t nSnapshot) const;
    void DrawFooter(CDrawingSurface& surface, const QRect& page, int nPage) const;
    // Draws the picture fitted into the box, its shape kept; the height used.
    int DrawPicture(CDrawingSurface& surface, const QRect& box, const QImage& image, double fAspect) const;

    const ReviewReportContent& m_content;
    PictureSource m_pictures;
    int m_nPages = 0;
    // The cover's pages, and how many list rows the first and every further
    // one holds.
    int m_nCoverPages = 1;
    std::size_t m_nFirstRows = 0;
    std::size_t m_nMoreRows = 0;
    int m_nMargin = 0;
    int m_nText = 1;
    int m_nLine = 1;
    int m_nTitle = 1;
};
