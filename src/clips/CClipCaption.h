#pragma once

#include "library/CRecordingClock.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CFrameIndex;

// What the caption burnt into a clip's frames says: any of the clock time
// to the millisecond with its source, the camera, "frame N of M" and the
// file name, one a line, in that order.
class CClipCaption {
  public:
    struct Items {
        bool bClock = false;
        bool bCamera = false;
        bool bFrame = false;
        bool bName = false;
        bool Any() const { return bClock || bCamera || bFrame || bName; }
        // "clock,camera,frame,name" or any of them; nothing (with the
        // reason) for an unknown word or an empty list.
        static std::optional<Items> Parse(std::string_view text, std::string& strError);
        // The same list back, for the provenance.
        std::string Text() const;
    };

    CClipCaption(Items items, RecordingStart start, std::string strCamera, std::string strFileName,
                 const CFrameIndex& index);

    // The lines for a frame of the source (display order, from 0).
    std::vector<std::string> Lines(int nFrame) const;
    const Items& GetItems() const { return m_items; }

  private:
    Items m_items;
    RecordingStart m_start;
    std::string m_strCamera;
    std::string m_strFileName;
    const CFrameIndex& m_index;
};
