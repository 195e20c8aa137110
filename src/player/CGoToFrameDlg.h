#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class CFrameIndex;
class QLabel;
class QLineEdit;

// "Go To Frame" (Ctrl+G): takes a frame number, a media time
// (hh:mm:ss.mmm) or a clock time, and names the frame it means.
class CGoToFrameDlg : public QDialog {
    Q_OBJECT

  public:
    // Reads a clock time of the video on screen into its media time in ms;
    // nothing when the text is no clock time of it. The clock-time half of
    // the player provides it; without one, clock times are not taken.
    using ClockTimeReader = std::function<std::optional<std::int64_t>(const QString& strText)>;

    // What an entry means: a frame (0 is the first), or why it means none.
    // A time of day that is both a media time and a clock time of the video
    // means either: nFrame is the media time's frame, nClockFrame the clock
    // time's, and the reviewer is asked which is meant.
    struct Target {
        int nFrame = -1;
        int nClockFrame = -1;
        QString strError;
        bool IsEither() const { return nClockFrame >= 0; }
    };
    static Target ReadEntry(const QString& strEntry, const CFrameIndex& index,
                            const ClockTimeReader& readClock);

    CGoToFrameDlg(const CFrameIndex& index, ClockTimeReader readClock, int nCurrentFrame,
                  QWidget* pParent = nullptr);
    // The frame chosen, once the dialog was accepted.
    int ChosenFrame() const { return m_nChosen; }
    QLineEdit* Entry() const { return m_pEntry; }

    void accept() override;

  protected:
    // Which of the two an entry that is both means: true for the clock time,
    // false for the media time, nothing when the reviewer cancels.
    virtual std::optional<bool> AskWhichIsMeant(const QString& strEntry);

  private:
    const CFrameIndex& m_index;
    ClockTimeReader m_readClock;
    QLineEdit* m_pEntry = nullptr;
    QLabel* m_pError = nullptr;
    int m_nChosen = -1;
};
