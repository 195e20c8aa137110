/*
 * Turns the caption's item list to and from its comma-separated text, and builds the caption lines
 * for any source frame in the fixed order clock, camera, frame, name. Lines reads the frame's
 * media time and the frame count from the CFrameIndex held by reference, so that index must
 * outlive the caption.
 */
#include "clips/CClipCaption.h"

#include "frames/CFrameIndex.h"

#include <utility>

std::optional<CClipCaption::Items> CClipCaption::Items::Parse(std::string_view text, std::string& strError)
{
    Items items;
    // Each pass takes the word before the next comma: "clock,frame" gives "clock", then "frame",
    // then empty text. A repeated word only sets its flag again. An empty word, before the first
    // comma or between two, is refused as unknown, while a trailing comma just ends the text.
    while (!text.empty()) {
        const std::size_t nComma = text.find(',');
        const std::string_view word = text.substr(0, nComma);
        if (word == "clock")
            items.bClock = true;
        else if (word == "camera")
            items.bCamera = true;
        else if (word == "frame")
            items.bFrame = true;
        else if (word == "name")
            items.bName = true;
        else {
            strError = "unknown caption item \"" + std::string(word) + "\" (clock, camera, frame, name)";
            return std::nullopt;
        }
        text = nComma == std::string_view::npos ? std::string_view() : text.substr(nComma + 1);
    }
    if (!items.Any()) {
        strError = "no caption item given (clock, camera, frame, name)";
        return std::nullopt;
    }
    return items;
}

// The words come out in the fixed order, not the order parsed, so "frame,clock" comes back as
// "clock,frame".
std::string CClipCaption::Items::Text() const
{
    std::string strText;
    const auto add = [&strText](bool bOn, const char* pWord) {
        if (bOn)
            strText += (strText.empty() ? "" : ",") + std::string(pWord);
    };
    add(bClock, "clock");
    add(bCamera, "camera");
    add(bFrame, "frame");
    add(bName, "name");
    return strText;
}

CClipCaption::CClipCaption(Items items, RecordingStart start, std::string strCamera, std::string strFileName,
                           const CFrameIndex& index)
    : m_items(items), m_start(std::move(start)), m_strCamera(std::move(strCamera)),
      m_strFileName(std::move(strFileName)), m_index(index)
{
}

std::vector<std::string> CClipCaption::Lines(int nFrame) const
{
    std::vector<std::string> arrLines;
    if (m_items.bClock)
        arrLines.push_back(m_start.ClockText(m_index.MediaMs(nFrame)));
    if (m_items.bCamera)
        arrLines.push_back(m_strCamera.empty() ? std::string("camera unknown") : m_strCamera);
    if (m_items.bFrame)
        arrLines.push_back("frame " + std::to_string(nFrame + 1) + " of " + std::to_string(m_index.Count()));
    if (m_items.bName)
        arrLines.push_back(m_strFileName);
    return arrLines;
}
