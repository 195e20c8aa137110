#pragma once

#include "review/Marker.h"
#include "reviewreport/CRedactedCopyPrint.h"
#include "reviewreport/RedactedCopyPage.h"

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
    // A page for each redacted copy in the disclosure record, oldest first.
    std::vector<RedactedCopyPage> redactedCopies;
    // The "Disclosures" section's lines (ReviewDisclosures.h), printed last.
    std::vector<QString> disclosureLines;
};

// The printed review: a cover (package, checksum list, reviewer, date,
// program, and a list of the markers: title, camera, frame, clock time and
// the page it is on, continued on further pages when long), then the pages
// of each marker in clock order (camera, file, SHA-256, frame N of M, media
// time, clock time with its source, title, note, who marked it, and the
// marked frame's picture, for a range its first and last frames), then those
// of each snapshot of the run with its notes, then those of each redacted
// copy (CRedactedCopyPrint); "Page N of M" at the bottom of
// each. A note is printed whole: what does not fit goes on to pages headed
// "note continued", and the picture always has a place of its own at a
// readable size, on a page of its own when the note leaves too little room.
// All text from the package or the review is plain text.
class CReviewReport {
  public:
    // pictures gives each marked frame's picture (null with the reason when
    // there is none); it is asked while the marker's page is drawn, so one
    // page's pictures are held at a time.
    using PictureSource = std::function<std::unique_ptr<CFramePicture>(const Marker&, const MarkerMoment&,
                                                                       std::string& strWhy)>;

    // redactedPictures gives the frame each redacted copy's page shows.
    CReviewReport(const ReviewReportContent& content, PictureSource pictures,
                  CRedactedCopyPrint::PictureSource redactedPictures = {});

    // Pages for a page of this size in dots at this resolution.
    int Paginate(const QSize& page, double dpi);
    int PageCount() const { return m_nPages; }
    // Draws page nPage (from 1) in the page rectangle (0, 0, W, H).
    void PrintPage(CDrawingSurface& surface, const QRect& page, int nPage) const;

    // The lines that describe a marker, as printed.
    static std::vector<QString> MarkerLines(const Marker& marker, const std::string& strCurrentSha256);

  private:
    // One printed page of a marker or a snapshot: the part of its note on it
    // and whether its picture is.
    struct Page {
        enum class Kind { cover, marker, snapshot };
        Kind kind = Kind::cover;
        std::size_t nItem = 0;
        bool bFirst = true;      // the item's first page: its heading and lines
        qsizetype nNoteFrom = 0; // the note's characters on this page
        qsizetype nNoteTo = 0;
        int nNoteY = 0;
        int nNoteEndY = 0;
        bool bNoteGoesOn = false; // the note goes on on the next page
        int nPictureY = -1;       // the picture's place; -1 when not on this page
    };

    // The pages of one marker or snapshot whose note starts at nFirstY.
    void PlanItem(Page::Kind kind, std::size_t nItem, const QSize& page, int nFirstY, const QString& strNote,
                  bool bPicture);
    // Where a marker's (a snapshot's) note starts on its first page.
    int MarkerNoteY(const Marker& marker, int nWidth) const;
    int SnapshotNoteY(const ReviewReportContent::Snapshot& snapshot, int nWidth) const;
    int BottomOfText(const QRect& page) const;
    // The cover's first page, or (nCoverPage > 0) one that goes on with its
    // list of markers.
    void DrawCover(CDrawingSurface& surface, const QRect& page, int nCoverPage) const;
    // Rows of the cover's list of markers from nFirst, from y down.
    void DrawMarkerList(CDrawingSurface& surface, const QRect& page, int y, std::size_t nFirst,
                        std::size_t nCount) const;
    // The page a marker (by its place in the list) begins on.
    int MarkerPage(std::size_t nMarker) const;
    // Where the cover's list begins.
    int CoverListTop(int nPageHeight) const;
    void DrawMarker(CDrawingSurface& surface, const QRect& page, const Page& plan) const;
    void DrawSnapshot(CDrawingSurface& surface, const QRect& page, const Page& plan) const;
    // The part of a note the page holds, and the words that say it goes on.
    void DrawNote(CDrawingSurface& surface, const QRect& page, const Page& plan,
                  const QString& strNote) const;
    void DrawFooter(CDrawingSurface& surface, const QRect& page, int nPage) const;
    // The disclosures section's pages: where each begins in its lines.
    void PaginateDisclosures(const QSize& page);
    void DrawDisclosures(CDrawingSurface& surface, const QRect& page, std::size_t nPage) const;
    // Draws the picture fitted into the box, its shape kept; the height used.
    int DrawPicture(CDrawingSurface& surface, const QRect& box, const QImage& image, double fAspect) const;

    const ReviewReportContent& m_content;
    PictureSource m_pictures;
    std::vector<Page> m_arrPages;
    int m_nPages = 0;
    std::vector<std::size_t> m_arrDisclosurePageStarts;
    CRedactedCopyPrint m_redactedCopies;
    int m_nRedactedPages = 0;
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
