#pragma once

#include "redact/CRedactionPlan.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>

class CClipExportRun;
class CClipMarks;
class CKeptRedactions;
class CPackage;
class CQVVPlayerView;
class CSoundRangeBand;
class QWidget;

// The redacted copy from the window: "Redacted Copy..." asks which frames
// and where, checks that every frame has its boxes, and makes the copy with
// its log and checksum on a thread of its own with a progress bar and
// Cancel, then enters them in the package's disclosure record. "Mute In to
// Out" and "Tone In to Out" keep the clip's In to Out as a sound range of
// the copy, on the channels chosen, and the slider shows the ranges.
//
// Regions and sound ranges are those kept for the recording on screen with
// the open package's review (CKeptRedactions), read anew each time, so what
// Redact mode keeps is what the copy covers. What is on screen comes from
// the view's transport. Owned by the window; the switchboard connects it.
class CRedactionControl : public QObject {
    Q_OBJECT

  public:
    CRedactionControl(QWidget& window, CQVVPlayerView& view, const CPackage& package, CClipMarks& marks,
                      std::function<void(const QString&)> showState);
    ~CRedactionControl() override;

    // Asks for the frames and the place, then makes the copy.
    void RedactedCopy();
    // Asks for the channels, then keeps In to Out with the effect.
    void ChooseSoundRange(SoundRange::Effect effect);
    // Keeps In to Out of the recording on screen as a sound range of the
    // copy: false when it cannot (the state pane says why).
    bool AddSoundRange(SoundRange::Effect effect, SoundRange::Channels channels);
    // What the channel choice offers for a recording, in the order of
    // SoundRange::Channels: both, then its left and right microphones by
    // the names its metadata gives them.
    static QStringList ChannelChoices(const std::string& strRecording);

    // The regions and sound ranges kept for a recording of the open
    // package; null with the reason when there are none to be kept (no
    // package holds it, no folder for reviews).
    std::unique_ptr<CKeptRedactions> Kept(const std::string& strRecording, QString& strWhy) const;

    // The sound ranges of the recording on screen on the slider; called
    // when another frame is shown, it reads them again only for another
    // recording.
    void ShowSoundRanges();
    void OnFrameShown();
    CSoundRangeBand& Band() const { return *m_pBand; }
    // The copy being made or last made, or null.
    CClipExportRun* Run() const { return m_pRun.get(); }
    // The window closes: a copy being made is stopped, and nothing of it is
    // left.
    void EndRun();

  signals:
    // A copy was made or not (the message box's text).
    void CopyFinished(bool bMade, const QString& strText);

  private:
    // Why the frame on screen cannot take a redaction command, or empty.
    QString NotReady() const;
    void Tell(const QString& strTitle, const QString& strText) const;

    QWidget& m_window;
    CQVVPlayerView& m_view;
    const CPackage& m_package;
    CClipMarks& m_marks;
    std::function<void(const QString&)> m_showState;
    CSoundRangeBand* m_pBand = nullptr;
    // The package's review identity by its folder: read once per package.
    mutable std::map<std::string, std::string> m_arrIdentities;
    std::string m_strBandRecording;
    int m_nBandFrames = 0;
    std::unique_ptr<CClipExportRun> m_pRun;
};
