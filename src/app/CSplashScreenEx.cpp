#include "app/CSplashScreenEx.h"

#include "gui/Pictures.h"

#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace {

constexpr int kFadeInMs = 500;
constexpr int kFadeOutMs = 200;
constexpr int kFadeStepMs = 20;
// Where the status line goes on the picture.
const QRect kTextRect(QPoint(200, 150), QPoint(399, 199));

} // namespace

CSplashScreenEx::CSplashScreenEx()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_picture(PicturePath(Picture::Splash))
{
    setWindowTitle(QStringLiteral("Quorvin Splash"));
    m_bCanFade = QGuiApplication::platformName() == QLatin1String("xcb");
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (!m_picture.isNull()) {
        setFixedSize(m_picture.size());
        setMask(m_picture.createMaskFromColor(QColor(255, 0, 0), Qt::MaskInColor));
    } else {
        setFixedSize(524, 223);
    }
}

CSplashScreenEx::~CSplashScreenEx() = default;

void CSplashScreenEx::ShowSplash()
{
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        move(pScreen->geometry().center() - rect().center());
    if (!m_bCanFade) {
        show();
        repaint();
        return;
    }
    setWindowOpacity(0.0);
    show();
    repaint();
    m_fadeInClock.start();
    m_bFadingIn = true;
    StepFadeIn();
}

bool CSplashScreenEx::StepFadeIn()
{
    if (!m_bFadingIn)
        return true;
    const double fDone = std::min(1.0, static_cast<double>(m_fadeInClock.elapsed()) / kFadeInMs);
    setWindowOpacity(fDone);
    if (fDone >= 1.0)
        m_bFadingIn = false;
    return !m_bFadingIn;
}

void CSplashScreenEx::FinishFadeIn()
{
    // The splash belongs to a thread that has no event loop running yet, so
    // the blend is stepped here. What the start posted meanwhile (the play
    // list's fill) is handled between the steps.
    for (;;) {
        const bool bDone = StepFadeIn();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::ExcludeSocketNotifiers);
        if (bDone)
            break;
        QThread::msleep(kFadeStepMs);
    }
}

void CSplashScreenEx::HideSplash()
{
    if (!isVisible())
        return;
    FinishFadeIn();
    if (m_bCanFade)
        Fade(1.0, 0.0, kFadeOutMs);
    hide();
}

void CSplashScreenEx::SetText(const QString& strText)
{
    m_strText = strText;
    StepFadeIn();
    repaint();
    // Push the picture out to the display now: the main thread goes back to
    // its work right after this.
    QApplication::sync();
}

void CSplashScreenEx::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(0, 0, m_picture);
    else
        painter.fillRect(rect(), QColor(32, 40, 56));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(kTextRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
}

void CSplashScreenEx::Fade(double fFrom, double fTo, int nMilliseconds)
{
    // The splash belongs to a thread that has no event loop running yet, so
    // the blend is stepped here. Only painting runs meanwhile: no input and
    // no socket requests are handled before the main window exists.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const double fDone = std::min(1.0, static_cast<double>(timer.elapsed()) / nMilliseconds);
        setWindowOpacity(fFrom + (fTo - fFrom) * fDone);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::ExcludeSocketNotifiers);
        if (fDone >= 1.0)
            break;
        QThread::msleep(kFadeStepMs);
    }
}
