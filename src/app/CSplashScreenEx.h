#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The start-up splash: a frameless, topmost tool window showing picture 325
// with pure red cut out of its shape, and one status line drawn on it.
// It fades in when shown and out when hidden; every text change is painted
// at once, because the main thread is busy between the texts. The fade-in
// runs on while the caller goes on with its work: each text change steps it,
// and FinishFadeIn() lets the rest of it play.
class CSplashScreenEx : public QWidget {
    Q_OBJECT

  public:
    CSplashScreenEx();
    ~CSplashScreenEx() override;

    // Centres the window on the screen and starts fading it in (500 ms);
    // returns at once.
    void ShowSplash();
    // Steps the fade-in until it is complete, handling the events posted
    // meanwhile (no input, no socket requests).
    void FinishFadeIn();
    // Completes the fade-in, fades it out (200 ms) and hides it.
    void HideSplash();
    void SetText(const QString& strText);
    QString Text() const { return m_strText; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    void Fade(double fFrom, double fTo, int nMilliseconds);
    // Sets the fade-in's opacity for the time gone since ShowSplash();
    // true once it is complete.
    bool StepFadeIn();

    QPixmap m_picture;
    QString m_strText;
    QElapsedTimer m_fadeInClock;
    bool m_bFadingIn = false;
    // Window opacity is an X11 matter: other platforms show and hide the
    // splash at once (they would only complain at every step).
    bool m_bCanFade = false;
};
