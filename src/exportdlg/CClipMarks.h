#pragma once

#include <QObject>
#include <QString>

// The In and Out frames of a clip of the video loaded: I and O set them on
// the frame on screen (the exact frame), a range (a range marker) sets both.
// An In after the Out (or an Out before the In) drops the other. Frames
// count from 0; -1 is unset.
class CClipMarks : public QObject {
    Q_OBJECT

  public:
    explicit CClipMarks(QObject* pParent = nullptr);

    void SetIn(int nFrame, int nFrameCount);
    void SetOut(int nFrame, int nFrameCount);
    // Both at once, for a range taken whole.
    void SetRange(int nIn, int nOut, int nFrameCount);
    // Another video: no range.
    void Clear();

    int In() const { return m_nIn; }
    int Out() const { return m_nOut; }
    int FrameCount() const { return m_nCount; }
    bool IsComplete() const { return m_nIn >= 0 && m_nOut >= m_nIn; }
    // "Clip: frames 101 to 250 of 300 (150 frames)", "Clip: In at frame
    // 101, no Out yet", or empty.
    QString Text() const;

  signals:
    void RangeChanged(int nIn, int nOut, int nFrameCount);

  private:
    void Set(int nIn, int nOut, int nFrameCount);

    int m_nIn = -1;
    int m_nOut = -1;
    int m_nCount = 0;
};
