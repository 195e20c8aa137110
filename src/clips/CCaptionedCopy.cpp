/*
 * Fills a CFrameExactCopy request for a span of a recording and, when a caption is given, adds a
 * draw step that burns that frame's caption lines into each picture before it goes to the encoder.
 */
#include "clips/CCaptionedCopy.h"

#include "clips/CCaptionPainter.h"
#include "clips/CClipCaption.h"

#include <memory>

bool CCaptionedCopy::Write(const std::string& strSource, const CFrameIndex& index, int nFirst, int nLast,
                           const CClipCaption* pCaption, int nFile, const std::atomic<bool>& stop,
                           const std::function<void(double)>& progress, Result& result, std::string& strError)
{
    CFrameExactCopy::Request request;
    request.strSource = strSource;
    request.pIndex = &index;
    request.nFirst = nFirst;
    request.nLast = nLast;
    request.range = AVCOL_RANGE_MPEG;
    request.strCopyName = "clip";
    // The caption is drawn sized to the recording's picture, not to the
    // encoder's edge around an odd size.
    std::unique_ptr<CCaptionPainter> pPainter;
    if (pCaption != nullptr)
        request.draw = [&](AVFrame& picture, int nFrame, std::string&) {
            // The painter is made on the first picture rather than before Write, so the size is
            // read from result while Write runs; the same painter then serves every later frame.
            if (!pPainter)
                pPainter = std::make_unique<CCaptionPainter>(result.nPictureWidth, result.nPictureHeight);
            pPainter->Paint(picture, pCaption->Lines(nFrame));
            return true;
        };
    return CFrameExactCopy::Write(request, nFile, stop, progress, result, strError);
}
