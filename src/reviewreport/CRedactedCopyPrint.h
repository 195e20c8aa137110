#pragma once

#include "frames/CFramePicture.h"
#include "reviewreport/RedactedCopyPage.h"

#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDrawingSurface;

// The printed review's pages of the redacted copies, one copy after the
// other: its heading, its facts, the frame with its redactions drawn (at a
// size of its own, two fifths of the text area), then its regions, sound
// ranges and notes, going on to pages headed "continued" when long.
class CRedactedCopyPrint {
  public:
    // The frame a copy's page shows, drawn; null with the reason. Asked
    // while the page is drawn, so one picture is held at a time.
    using PictureSource =
        std::function<std::unique_ptr<CFramePicture>(const RedactedCopyPage&, std::string&)>;
    // The sizes the review's pages are laid out with, in dots.
    struct Sizes {
        int nMargin = 0;
        int nText = 1;
        int nLine = 1;
        int nTitle = 1;
        int nBottom = 0; // the bottom of the text, above the footer
    };

    CRedactedCopyPrint(const std::vector<RedactedCopyPage>& copies, PictureSource pictures);

    // The pages for pages of this size; their count.
    int Paginate(const QSize& page, const Sizes& sizes);
    // Draws page nPage (from 0) of the copies' pages, laid out for the page
    // size last paginated.
    void Draw(CDrawingSurface& surface, std::size_t nPage) const;

  private:
    // One thing placed on a page: a fact (nItem below the facts' count),
    // the picture (nItem equal to it) or a line of the contents after it.
    struct Placed {
        std::size_t nItem = 0;
        int y = 0;
    };
    struct Sheet {
        std::size_t nCopy = 0;
        bool bFirst = true;
        std::vector<Placed> arrPlaced;
    };

    const RedactedCopyPage::Line* LineOf(const RedactedCopyPage& copy, std::size_t nItem) const;
    void DrawFrame(CDrawingSurface& surface, const RedactedCopyPage& copy, const QRect& box) const;
    // The regions' numbers at their boxes on the picture drawn at target.
    void DrawRegionNumbers(CDrawingSurface& surface, const RedactedCopyPage& copy, const QRect& target,
                           int nWidth, int nHeight) const;

    const std::vector<RedactedCopyPage>& m_copies;
    PictureSource m_pictures;
    std::vector<Sheet> m_arrSheets;
    Sizes m_sizes;
    int m_nWidth = 1;
    int m_nPictureHeight = 1;
};
