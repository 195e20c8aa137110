#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <QFont>
#include <QImage>

#include <string>
#include <vector>

// Burns a caption into a picture: its lines in a dark box at the bottom
// left, sized to the picture. Only the box is drawn with the toolkit and
// blended into the picture's planes; the rest of the picture is not
// touched. Needs the toolkit's GUI application (for its fonts).
class CCaptionPainter {
  public:
    CCaptionPainter(int nWidth, int nHeight);

    // frame: planar 4:2:0, 8 bits, writable.
    void Paint(AVFrame& frame, const std::vector<std::string>& arrLines);

  private:
    int m_nWidth;
    int m_nHeight;
    int m_nMargin;
    QFont m_font;
    QImage m_box;
};
