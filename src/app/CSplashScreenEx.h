#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// The start-up splash: a frameless, topmost tool window showing picture 325
// with pure red cut out of its shape, and one status line drawn on it.
// It fades in when shown and out when hidden; every text change is painted
// at once, because the main thread is busy between the texts.
class CSplashScreenEx : public QWidget {
    Q_OBJECT

  public:
    CSplashScreenEx();
    ~CSplashScreenEx() override;

    // Centres the window on the screen and fades it in (500 ms).
    void ShowSplash();
    // Fades it out (200 ms) and hides it.
    void HideSplash();
    void SetText(const QString& strText);
    QString Text() const { return m_strText; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    void Fade(double fFrom, double fTo, int nMilliseconds);

    QPixmap m_picture;
    QString m_strText;
};
