// The start-up splash: its fade-in runs on while the start goes on with its
// work, and what the start posts meanwhile is handled before the main window
// is shown.

#include "app/CSplashScreenEx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

namespace {

class EventCounter : public QObject {
  public:
    int m_nEvents = 0;

  protected:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::User)
            return QObject::event(pEvent);
        ++m_nEvents;
        return true;
    }
};

} // namespace

TEST(CSplashScreenEx, TheFadeInRunsOnWhileTheStartWorksAndEndsWithItsPostedEventsHandled)
{
    CSplashScreenEx splash;
    QElapsedTimer clock;
    clock.start();
    splash.ShowSplash();
    // Returns at once: the half second of fading is left to run beside the
    // start's own work.
    EXPECT_TRUE(splash.isVisible());
    EXPECT_LT(splash.windowOpacity(), 1.0);

    // A text change steps the fade and shows the text.
    splash.SetText(QStringLiteral("Loading video plugins.."));
    EXPECT_EQ(splash.Text(), QStringLiteral("Loading video plugins.."));

    EventCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    splash.FinishFadeIn();
    EXPECT_GE(clock.elapsed(), 480);
    EXPECT_DOUBLE_EQ(splash.windowOpacity(), 1.0);
    EXPECT_EQ(counter.m_nEvents, 1);

    splash.HideSplash();
    EXPECT_FALSE(splash.isVisible());
}

TEST(CSplashScreenEx, HiddenWhileStillFadingInItEndsHidden)
{
    CSplashScreenEx splash;
    splash.ShowSplash();
    splash.HideSplash();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_DOUBLE_EQ(splash.windowOpacity(), 0.0);
}
