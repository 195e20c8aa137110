// The picture examined on the real engine: source pixels shown one to one
// as ffmpeg decodes them, levels that change what is shown and never the
// original frame a snapshot keeps, a badge exactly while the view is
// changed, the view held across play and steps, and each camera of the grid
// with a view of its own.

#include "PlayerTestSupport.h"

#include "app/CQVVPlayerDoc.h"
#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"
#include "common/SettingsKeys.h"
#include "engine/VideoOutputChoice.h"
#include "frames/FrameClips.h"
#include "frames/PictureConversion.h"
#include "picture/CAdjustPanel.h"
#include "picture/CFrameLabel.h"
#include "picture/CPictureSurface.h"
#include "picture/CPictureView.h"
#include "picture/CPictureViewControl.h"
#include "picture/CSnapshotKeep.h"
#include "picture/CViewBadge.h"
#include "player/CMainFrame.h"
#include "player/CQVVPlayerView.h"
#include "snapshots/CImageEx.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>

using namespace qvvtest;

namespace {

constexpr int kFrame = 30;

// The view paused on frame kFrame of the counted clip, whole and as
// recorded; the snapshot question answered by the test.
class PictureView : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CQVVPlayerView& view = TestView();
        TestDocument().OpenMediaFile(CountedClip());
        ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().Index() != nullptr; }));
        ASSERT_TRUE(WaitUntil([&] { return view.Playback().GoToFrame(kFrame); }));
        ASSERT_TRUE(WaitUntil([&] { return view.Playback().Frames().FrameShown() == kFrame; }));
        view.AdjustPanel().Reset();
        view.Playback().ViewControl().Fit();
        CSnapshotKeep::ForgetAnswer();
        CSnapshotKeep::SetAsker([this](QWidget*, CSnapshotKeep::Keep) {
            ++m_nAsked;
            return m_answer;
        });
        // The keys reach the view only in the active window, whatever an
        // earlier test left in front.
        TestFrame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&TestFrame()));
    }
    void TearDown() override
    {
        TestView().AdjustPanel().KeepBox().setChecked(false);
        TestView().AdjustPanel().Reset();
        TestView().Playback().ViewControl().Fit();
        CSnapshotKeep::SetAsker({});
        TestView().OnStop();
        WaitUntil([] { return StatePane() == QStringLiteral("Ready"); });
    }

    static CPlayback& Playback() { return TestView().Playback(); }
    static CFrameLabel& Label() { return *TestView().findChild<CFrameLabel*>(); }
    static const CPictureView& View() { return Playback().View(); }

    // What the frame label shows now, as its own pixels.
    static QImage Shown()
    {
        QCoreApplication::processEvents();
        return Label().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Where the zoom rectangle lands in the label, to the whole pixel the
    // label draws it at.
    static QRect ShownRect()
    {
        const QRect source = View().ZoomRect();
        const CViewTransform::Rect target = View().Transform().ScreenRectOf(
            {double(source.x()), double(source.y()), double(source.width()), double(source.height())});
        return {int(std::floor(target.x + 1e-6)), int(std::floor(target.y + 1e-6)),
                int(std::lround(target.width)), int(std::lround(target.height))};
    }
    // Takes a snapshot and returns what it said and the picture it wrote.
    static std::pair<CSnapshotRequest, QImage> TakeSnapshot()
    {
        std::optional<CSnapshotRequest> request;
        const auto connection = QObject::connect(&Playback(), &CPlayback::SnapshotTaken,
                                                 [&](const CSnapshotRequest& taken) { request = taken; });
        Playback().Snapshot();
        WaitUntil([&] { return request.has_value(); });
        QObject::disconnect(connection);
        if (!request || !request->bWritten)
            return {};
        return {*request, CImageEx::DecodePng(request->strPath).convertToFormat(QImage::Format_RGB32)};
    }

    int m_nAsked = 0;
    CSnapshotKeep::Keep m_answer = CSnapshotKeep::Keep::Original;
};

double MeanLevel(const QImage& image, const QRect& rect)
{
    double fSum = 0.0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            fSum += qGray(image.pixel(x, y));
    return fSum / (double(rect.width()) * rect.height());
}

} // namespace

TEST_F(PictureView, OneShowsEachDecodedPixelOnOneScreenPixelAsFfmpegDecodesIt)
{
    QTest::keyClick(&TestView(), Qt::Key_1);
    ASSERT_DOUBLE_EQ(View().Transform().Scale(), 1.0);
    const QRect source = View().ZoomRect();
    const QRect target = ShownRect();
    ASSERT_EQ(target.size(), source.size());
    const QImage shown = Shown().copy(target);

    TempFolder folder("qvv-view-pixels");
    const std::string strFrame = folder.Path("frame.png");
    const ProgramRun result =
        RunProgram("ffmpeg",
                   {"-v", "error", "-i", CountedClip(), "-vf",
                    "select=eq(n\\," + std::to_string(kFrame) + ")", "-frames:v", "1", strFrame},
                   {}, std::chrono::seconds(60));
    ASSERT_EQ(result.status, 0) << result.err;
    const QImage decoded =
        QImage(QString::fromStdString(strFrame)).convertToFormat(QImage::Format_RGB32).copy(source);
    ASSERT_EQ(decoded.size(), shown.size());
    // Two decoders' colour conversions differ by a level or two; a pixel
    // shifted or scaled would differ by far more at the test picture's edges.
    int nFar = 0;
    double fDifference = 0.0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = decoded.pixel(x, y);
            const int nDiff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
            fDifference += nDiff;
            nFar += nDiff > 24 ? 1 : 0;
        }
    EXPECT_LT(fDifference / (shown.width() * shown.height()), 3.0);
    EXPECT_LT(nFar, shown.width() * shown.height() / 200) << nFar << " pixels differ";
    // The code row says it is that frame.
    EXPECT_EQ(ReadFrameCode(Playback().Frames().Picture()->arrPixels.data(), 320, 240, 320 * 4), kFrame);
}

TEST_F(PictureView, BrightnessLiftsWhatIsShownAndTheOriginalFrameIsKeptUntouched)
{
    const QRect picture = ShownRect();
    const double fBefore = MeanLevel(Shown(), picture.adjusted(2, 2, -2, -2));
    TestView().AdjustPanel().Slider(CAdjustPanel::Brightness).setValue(20);
    ASSERT_EQ(View().Adjust().nBrightness, 20);
    const double fAfter = MeanLevel(Shown(), picture.adjusted(2, 2, -2, -2));
    // +20 is a fifth of the range (51 levels), less where white clips.
    EXPECT_GT(fAfter - fBefore, 20.0) << fBefore << " -> " << fAfter;
    EXPECT_LT(fAfter - fBefore, 52.0) << fBefore << " -> " << fAfter;

    // The original frame: the decoded frame as it is, the view recorded.
    m_answer = CSnapshotKeep::Keep::Original;
    const auto [original, originalPicture] = TakeSnapshot();
    EXPECT_EQ(m_nAsked, 1);
    ASSERT_FALSE(originalPicture.isNull());
    EXPECT_EQ(originalPicture, Label().Image().convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(original.strView.contains(QStringLiteral("Picture kept: the original frame")))
        << original.strView.toStdString();
    EXPECT_TRUE(original.strView.contains(QStringLiteral("brightness +20")))
        << original.strView.toStdString();
    EXPECT_TRUE(original.strView.contains(QStringLiteral("Zoom rectangle: 320x240 at 0,0 of 320x240")));
    EXPECT_EQ(original.nFrame, kFrame + 1);

    // Zoomed and kept as shown: the zoom rectangle's pixels, adjusted; the
    // question is not asked again in the run.
    CSnapshotKeep::SetChoice(CSnapshotKeep::Keep::AsShown);
    Playback().View().ZoomAt(QPointF(Label().width() * 0.3, Label().height() * 0.4), 4.0);
    const QRect zoom = View().ZoomRect();
    ASSERT_LT(zoom.width(), 320);
    const auto [shown, shownPicture] = TakeSnapshot();
    EXPECT_EQ(m_nAsked, 1);
    ASSERT_EQ(shownPicture.size(), zoom.size());
    QImage adjustedPart = Label().Image().copy(zoom);
    CPictureAdjust brighter;
    brighter.nBrightness = 20;
    brighter.Apply(adjustedPart.bits(), adjustedPart.width(), adjustedPart.height(),
                   static_cast<int>(adjustedPart.bytesPerLine()));
    EXPECT_EQ(shownPicture, adjustedPart);
    EXPECT_NE(shownPicture, Label().Image().copy(zoom));
    EXPECT_TRUE(shown.strView.contains(QStringLiteral("Picture kept: as shown")));
    EXPECT_TRUE(shown.strView.contains(QStringLiteral("Zoom rectangle: %1x%2 at %3,%4 of 320x240")
                                           .arg(zoom.width())
                                           .arg(zoom.height())
                                           .arg(zoom.x())
                                           .arg(zoom.y())))
        << shown.strView.toStdString();
    EXPECT_TRUE(shown.strView.contains(QStringLiteral("Scaling: nearest pixel")));

    // A view as recorded adds nothing and asks nothing.
    CSnapshotKeep::ForgetAnswer();
    TestView().AdjustPanel().Reset();
    Playback().ViewControl().Fit();
    const auto [plain, plainPicture] = TakeSnapshot();
    EXPECT_EQ(m_nAsked, 1);
    EXPECT_TRUE(plain.strView.isEmpty());
    EXPECT_EQ(plainPicture, Label().Image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(PictureView, AKeptChoiceIsTheAnswerFromTheFirstSnapshotOnAndTheSnapshotNamesItsCamera)
{
    // Chosen in the Adjust panel of an earlier run: this run asks nothing.
    const struct Case {
        const char* strKept;
        const char* strRecord;
    } arrCases[] = {{"shown", "Picture kept: as shown"}, {"original", "Picture kept: the original frame"}};
    const CThumbnailListCtrl& page = *TestFrame().findChild<CThumbnailListCtrl*>();
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.strKept);
        CSnapshotKeep::ForgetAnswer();
        QSettings().setValue(QLatin1String(SettingsKeys::kSnapshotKeeps), QString::fromLatin1(c.strKept));
        Playback().ViewControl().Fit();
        Playback().View().ZoomAt(QPointF(Label().width() * 0.3, Label().height() * 0.4), 4.0);
        const int nBefore = page.GetViewerCount();
        const auto [request, picture] = TakeSnapshot();
        EXPECT_EQ(m_nAsked, 0);
        EXPECT_TRUE(request.strView.contains(QString::fromLatin1(c.strRecord)))
            << request.strView.toStdString();
        // On the Snapshots page it names the camera, its folder, as its
        // saved files do.
        ASSERT_TRUE(WaitUntil([&] { return page.GetViewerCount() > nBefore; }));
        const CSnapShot* pSnapshot = page.GetViewer(page.GetViewerCount() - 1)->Snapshot();
        ASSERT_NE(pSnapshot, nullptr);
        EXPECT_EQ(pSnapshot->Description().strCamera,
                  QFileInfo(QString::fromStdString(CountedClip())).dir().dirName());
    }
}

TEST_F(PictureView, LevelsBelongToTheirVideoUnlessKeptForTheNextOne)
{
    TempFolder folder("qvvlevels");
    const std::string strOther = folder.Path("other.mp4");
    std::filesystem::copy_file(CountedClip(), strOther);
    const auto load = [](const std::string& strPath) {
        TestDocument().OpenMediaFile(strPath);
        return WaitUntil(
            [&] { return Playback().Item().strPath == strPath && Playback().Frames().Index() != nullptr; });
    };
    CAdjustPanel& panel = TestView().AdjustPanel();
    const CViewBadge& badge = Playback().ViewControl().Badge();
    const struct Case {
        bool bKeep;
        int nBrightnessAfter;
        const char* strBadge; // before the next video
    } arrCases[] = {{false, 0, "Adjusted"}, {true, 20, "Adjusted, kept for the next video"}};
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.bKeep);
        panel.KeepBox().setChecked(c.bKeep);
        panel.Slider(CAdjustPanel::Brightness).setValue(20);
        panel.DeinterlaceBox().setCurrentIndex(2);
        EXPECT_EQ(badge.Text(), QString::fromLatin1(c.strBadge));
        ASSERT_TRUE(load(Playback().Item().strPath == strOther ? CountedClip() : strOther));
        EXPECT_EQ(View().Adjust().nBrightness, c.nBrightnessAfter);
        EXPECT_EQ(panel.Slider(CAdjustPanel::Brightness).value(), c.nBrightnessAfter);
        EXPECT_EQ(View().Adjust().deinterlace == CPictureAdjust::Deinterlace::On, c.bKeep);
        EXPECT_EQ(badge.Text().isEmpty(), !c.bKeep);
    }
    panel.KeepBox().setChecked(false);
    ASSERT_TRUE(load(CountedClip()));
}

TEST_F(PictureView, TheBadgeIsOnExactlyWhileTheViewIsChangedAndTheViewHoldsAcrossPlayAndSteps)
{
    const CViewBadge& badge = Playback().ViewControl().Badge();
    const CViewOverview& overview = Playback().ViewControl().Overview();
    CAdjustPanel& panel = TestView().AdjustPanel();
    const struct Step {
        const char* pName;
        std::function<void()> act;
        const char* pBadge; // empty: no badge
        bool bOverview;
    } arrSteps[] = {
        {"fitted, as recorded", [] {}, "", false},
        {"zoomed 4x", [] { Playback().View().ZoomAtCentre(4.0); }, "Zoom 4.0\u00D7", true},
        {"and adjusted", [&] { panel.Slider(CAdjustPanel::Gamma).setValue(150); },
         "Zoom 4.0\u00D7  \u00B7  Adjusted", true},
        {"fitted by 0", [] { QTest::keyClick(&TestView(), Qt::Key_0); }, "Adjusted", false},
        {"reset", [&] { panel.Reset(); }, "", false},
        {"deinterlacing alone", [&] { panel.DeinterlaceBox().setCurrentIndex(2); }, "Adjusted", false},
        {"deinterlacing off", [&] { panel.DeinterlaceBox().setCurrentIndex(0); }, "", false},
        {"zoomed 2x and desaturated",
         [&] {
             Playback().View().ZoomAtCentre(2.0);
             panel.Slider(CAdjustPanel::Saturation).setValue(-100);
         },
         "Zoom 2.0\u00D7  \u00B7  Adjusted", true},
        {"the original in one click", [&] { panel.OriginalButton().click(); }, "", false},
        {"zoomed in by +", [] { QTest::keyClick(&TestView(), Qt::Key_Plus); }, "Zoom 1.3\u00D7", true},
        {"and out by -", [] { QTest::keyClick(&TestView(), Qt::Key_Minus); }, "", false},
        {"wheel over the picture",
         [] {
             QWheelEvent wheel(QPointF(100, 100), Label().mapToGlobal(QPointF(100, 100)), QPoint(),
                               QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(&Label(), &wheel);
         },
         "Zoom 1.6\u00D7", true},
    };
    for (const Step& step : arrSteps) {
        SCOPED_TRACE(step.pName);
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(badge.isVisible(), *step.pBadge != '\0');
        EXPECT_EQ(badge.Text(), QString::fromUtf8(step.pBadge));
        EXPECT_EQ(overview.isVisible(), step.bOverview);
    }

    // A drag pans; the view then holds while playing, and on a step.
    const CViewTransform::Point before = View().Transform().Centre();
    QTest::mousePress(&Label(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(&Label(), QPoint(260, 230));
    QTest::mouseRelease(&Label(), Qt::LeftButton, {}, QPoint(260, 230));
    const CViewTransform::Point panned = View().Transform().Centre();
    EXPECT_LT(panned.x, before.x);
    EXPECT_LT(panned.y, before.y);
    const double fZoom = View().Transform().Zoom();
    Playback().Play();
    ASSERT_TRUE(WaitUntil([] { return Playback().EngineState() == PlayerState::Playing; }));
    QTest::qWait(300);
    EXPECT_DOUBLE_EQ(View().Transform().Zoom(), fZoom);
    // Playing, the zoom is on screen and named, whatever the engine's output.
    EXPECT_TRUE(WaitUntil([] { return Playback().ViewControl().ZoomOnScreen(); }));
    EXPECT_TRUE(badge.isVisible());
    EXPECT_TRUE(overview.isVisible());
    Playback().Pause();
    ASSERT_TRUE(WaitUntil([] { return Playback().Frames().FrameShown() >= 0; }));
    const int nFrame = Playback().Frames().FrameShown();
    Playback().StepForward();
    ASSERT_TRUE(WaitUntil([&] { return Playback().Frames().FrameShown() == nFrame + 1; }));
    EXPECT_DOUBLE_EQ(View().Transform().Zoom(), fZoom);
    EXPECT_DOUBLE_EQ(View().Transform().Centre().x, panned.x);
    EXPECT_DOUBLE_EQ(View().Transform().Centre().y, panned.y);
    EXPECT_TRUE(badge.isVisible());
}

// Zoomed while playing, the picture on screen is the part zoomed to,
// whatever output the engine draws through (where it cannot crop, the
// player draws the playing pictures itself), and playing goes on from
// where it was. Fitted again, the whole picture is back.
TEST(PictureViewPlaying, ZoomedWhilePlayingThePictureOnScreenIsThePartZoomedTo)
{
    // 20 s whose top left quarter is blue and the rest red.
    const TempFolder folder("qvv-zoom-playing");
    const std::string strClip = folder.Path("quarter.mp4");
    const ProgramRun made =
        RunProgram("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=red:s=320x240:r=25:d=20", "-vf", "drawbox=x=0:y=0:w=160:h=120:color=blue:t=fill",
                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", strClip},
                   {}, std::chrono::seconds(60));
    ASSERT_EQ(made.status, 0) << made.err;

    CQVVPlayerView& view = TestView();
    CPlayback& playback = view.Playback();
    CFrameLabel& label = *view.findChild<CFrameLabel*>();
    TestDocument().OpenMediaFile(strClip);
    ASSERT_TRUE(WaitUntil([&] {
        return playback.EngineState() == PlayerState::Playing && playback.EngineTime() > 2000 &&
               playback.View().Transform().HasPicture();
    }));
    // The share of blue in the middle of the picture on screen (the badge
    // and the overview keep to the corners), as the screen shows it.
    const auto middleOfScreen = [&] {
        const CViewTransform::Rect shown = playback.View().Transform().ScreenRectOf(
            {0.0, 0.0, double(playback.View().Transform().SourceWidth()),
             double(playback.View().Transform().SourceHeight())});
        QRect area = QRect(label.mapToGlobal(QPoint(0, 0)), label.size())
                         .intersected(QRect(label.mapToGlobal(QPoint(int(shown.x), int(shown.y))),
                                            QSize(int(shown.width), int(shown.height))));
        area = area.adjusted(area.width() / 5, area.height() / 5, -area.width() / 5, -area.height() / 5);
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto blueShare = [&] {
        const QImage screen = middleOfScreen();
        int nBlue = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const QRgb pixel = screen.pixel(x, y);
                nBlue += qBlue(pixel) > 150 && qRed(pixel) < 90 && qGreen(pixel) < 90;
            }
        return screen.isNull() ? -1.0 : double(nBlue) / (double(screen.width()) * screen.height());
    };
    // Fitted, the middle three fifths hold the blue quarter's corner: about
    // a sixth of it blue.
    ASSERT_TRUE(WaitUntil([&] { return blueShare() > 0.1 && blueShare() < 0.3; })) << blueShare();

    const std::int32_t nBefore = playback.EngineTime();
    playback.View().ZoomAtCentre(4.0);
    playback.View().CentreOn(QPointF(80.0, 60.0));
    EXPECT_TRUE(WaitUntil([&] { return blueShare() > 0.95; })) << blueShare();
    // Where the player draws the pictures, each is the recorded picture
    // unscaled: the blue quarter ends at line 120 (the decoder's picture
    // of 258 lines, stretched, would end it at 129).
    if (label.ShowsPlayingPicture()) {
        PicturePart whole{0, 0, 320, 240};
        SwsContextPtr pScaler;
        const std::shared_ptr<const CFramePicture> pPicture =
            ConvertPartToPicture(*label.PlayingPicture(), whole, pScaler);
        ASSERT_NE(pPicture, nullptr);
        ASSERT_EQ(QSize(pPicture->nWidth, pPicture->nHeight), QSize(320, 240));
        const auto isBlue = [&](int nY) {
            const std::uint8_t* pPixel = &pPicture->arrPixels[(std::size_t(nY) * 320 + 80) * 4];
            return pPixel[0] > 150 && pPixel[2] < 90;
        };
        EXPECT_TRUE(isBlue(117) && !isBlue(122));
    }
    // On from where it was, not from the start.
    ASSERT_TRUE(WaitUntil([&] { return playback.EngineTime() > 0; }));
    EXPECT_GE(playback.EngineTime(), nBefore);
    EXPECT_EQ(playback.EngineState(), PlayerState::Playing);
    EXPECT_TRUE(playback.ViewControl().ZoomOnScreen());
    EXPECT_EQ(playback.ViewControl().Badge().Text(), QStringLiteral("Zoom 4.0\u00D7"));
    EXPECT_TRUE(playback.ViewControl().Overview().isVisible());

    // A pan while playing moves onto the red.
    playback.View().CentreOn(QPointF(240.0, 180.0));
    EXPECT_TRUE(WaitUntil([&] { return blueShare() < 0.01; })) << blueShare();
    // Where the player draws the pictures, the X server scales the part
    // shown (this display can); painted by the player instead, as on a
    // display that cannot, the screen shows the same.
    if (label.ShowsPlayingPicture()) {
        EXPECT_TRUE(label.ScalesOnServer());
        label.UseServerScaling(false);
        EXPECT_FALSE(label.ScalesOnServer());
        playback.View().CentreOn(QPointF(80.0, 60.0));
        EXPECT_TRUE(WaitUntil([&] { return blueShare() > 0.95; })) << blueShare();
        playback.View().CentreOn(QPointF(240.0, 180.0));
        EXPECT_TRUE(WaitUntil([&] { return blueShare() < 0.01; })) << blueShare();
        label.UseServerScaling(true);
        EXPECT_TRUE(label.ScalesOnServer());
        // A drag of 40 screen pixels over the picture the server draws pans
        // it by as many source pixels as 40 screen pixels show.
        auto* pSurface = label.findChild<CPictureSurface*>();
        ASSERT_NE(pSurface, nullptr);
        const CViewTransform::Point centre = playback.View().Transform().Centre();
        QTest::mousePress(pSurface, Qt::LeftButton, {}, QPoint(200, 150));
        QTest::mouseMove(pSurface, QPoint(240, 150));
        QTest::mouseRelease(pSurface, Qt::LeftButton, {}, QPoint(240, 150));
        const CViewTransform& transform = playback.View().Transform();
        const double fScreenPerSource = transform.ToScreen({1.0, 0.0}).x - transform.ToScreen({0.0, 0.0}).x;
        EXPECT_NEAR(centre.x - transform.Centre().x, 40.0 / fScreenPerSource, 0.5);
        EXPECT_NEAR(transform.Centre().y, centre.y, 0.01);
    }

    playback.View().Fit();
    EXPECT_TRUE(WaitUntil([&] { return blueShare() > 0.1 && blueShare() < 0.3; })) << blueShare();
    EXPECT_EQ(playback.EngineState(), PlayerState::Playing);
    EXPECT_FALSE(playback.ViewControl().Badge().isVisible());

    // Paused and played on zoomed and adjusted, the zoom stays on screen,
    // and the levels are the paused frame's: where the player draws the
    // playing pictures, the shown colour is the same to a few steps.
    playback.Pause();
    ASSERT_TRUE(WaitUntil([&] { return playback.Frames().FrameShown() >= 0; }));
    playback.View().ZoomAtCentre(4.0);
    playback.View().CentreOn(QPointF(80.0, 60.0));
    CPictureAdjust adjust;
    adjust.nBrightness = 20;
    adjust.nContrast = 15;
    adjust.nGamma = 140;
    adjust.nSaturation = -30;
    playback.View().SetAdjust(adjust);
    const auto meanColour = [&] {
        const QImage screen = middleOfScreen();
        double arrSum[3] = {};
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const QRgb pixel = screen.pixel(x, y);
                arrSum[0] += qRed(pixel);
                arrSum[1] += qGreen(pixel);
                arrSum[2] += qBlue(pixel);
            }
        const double fCount = std::max(1.0, double(screen.width()) * screen.height());
        return std::array<double, 3>{arrSum[0] / fCount, arrSum[1] / fCount, arrSum[2] / fCount};
    };
    const auto closeTo = [](const std::array<double, 3>& one, const std::array<double, 3>& other) {
        for (std::size_t i = 0; i < 3; ++i)
            if (std::abs(one[i] - other[i]) > 4.0)
                return false;
        return true;
    };
    QCoreApplication::processEvents();
    const std::array<double, 3> paused = meanColour();
    // The levels changed the blue (it would be 0, 0, 255 or near it).
    EXPECT_GT(paused[0], 30.0);
    playback.Play();
    ASSERT_TRUE(WaitUntil([&] { return playback.EngineState() == PlayerState::Playing; }));
    ASSERT_TRUE(WaitUntil([&] { return playback.Frames().FrameShown() < 0; }));
    EXPECT_TRUE(WaitUntil([&] { return blueShare() > 0.95; })) << blueShare();
    if (label.ShowsPlayingPicture()) {
        EXPECT_TRUE(WaitUntil([&] { return closeTo(meanColour(), paused); }))
            << meanColour()[0] << "," << meanColour()[1] << "," << meanColour()[2] << " where paused "
            << paused[0] << "," << paused[1] << "," << paused[2];
    }
    // Fitted, the levels alone: the player draws the playing pictures, with
    // the paused frame's levels, not the engine's filter's.
    playback.View().Fit();
    playback.Pause();
    ASSERT_TRUE(WaitUntil([&] { return playback.Frames().FrameShown() >= 0; }));
    QCoreApplication::processEvents();
    const std::array<double, 3> pausedFitted = meanColour();
    playback.Play();
    ASSERT_TRUE(WaitUntil([&] { return playback.Frames().FrameShown() < 0; }));
    EXPECT_TRUE(WaitUntil([&] { return label.ShowsPlayingPicture() && closeTo(meanColour(), pausedFitted); }))
        << meanColour()[0] << "," << meanColour()[1] << "," << meanColour()[2] << " where paused "
        << pausedFitted[0] << "," << pausedFitted[1] << "," << pausedFitted[2];
    playback.View().SetAdjust(CPictureAdjust());
    view.OnStop();
    WaitUntil([] { return StatePane() == QStringLiteral("Ready"); });
}

TEST(PictureViewGrid, EachCameraKeepsItsOwnViewAlsoWhenEnlarged)
{
    CCameraGridView grid;
    grid.setGeometry(0, 0, 800, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.ShowCameras(QStringLiteral("Event V"),
                     {{QStringLiteral("front"), CountedClip()}, {QStringLiteral("rear"), CountedClip()}});
    CCameraTile& front = *grid.Tile(0);
    CCameraTile& rear = *grid.Tile(1);
    ASSERT_TRUE(WaitUntil([&] { return front.FrameIndex() != nullptr && rear.FrameIndex() != nullptr; }));
    grid.Pause();
    ASSERT_TRUE(WaitUntil([&] { return front.FrameShown() >= 0 && rear.FrameShown() >= 0; }));

    // The wheel over the front camera's picture zooms it alone.
    QWidget* pFrontPicture = front.findChild<CFrameLabel*>();
    ASSERT_NE(pFrontPicture, nullptr);
    QWheelEvent wheel(QPointF(40, 30), pFrontPicture->mapToGlobal(QPointF(40, 30)), QPoint(),
                      QPoint(0, 3 * 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pFrontPicture, &wheel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(front.View().IsZoomed());
    EXPECT_FALSE(rear.View().IsChanged());
    EXPECT_TRUE(front.ViewControl().Badge().isVisible());
    EXPECT_FALSE(rear.ViewControl().Badge().isVisible());
    const double fZoom = front.View().Transform().Zoom();
    const CViewTransform::Point centre = front.View().Transform().Centre();

    // Enlarged and back, the front camera's view is the same.
    // The focused camera's snapshot names its view; the picture kept is
    // the original frame as the run's answer says.
    CSnapshotKeep::SetChoice(CSnapshotKeep::Keep::Original);
    grid.FocusCamera(0);
    std::optional<CSnapshotRequest> snapshot;
    const auto connection = QObject::connect(&grid, &CCameraGridView::SnapshotTaken,
                                             [&](const CSnapshotRequest& request) { snapshot = request; });
    grid.SnapshotFocused();
    ASSERT_TRUE(WaitUntil([&] { return snapshot.has_value(); }));
    QObject::disconnect(connection);
    EXPECT_TRUE(snapshot->bWritten);
    EXPECT_EQ(snapshot->strCamera, QStringLiteral("front"));
    EXPECT_TRUE(
        snapshot->strView.startsWith(QStringLiteral("Picture kept: the original frame\nView: changed")))
        << snapshot->strView.toStdString();
    const QImage kept = CImageEx::DecodePng(snapshot->strPath).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(kept.size(), QSize(320, 240));

    grid.ToggleEnlarged(0);
    ASSERT_TRUE(WaitUntil([&] { return grid.EnlargedCamera() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(front.View().Transform().Zoom(), fZoom);
    EXPECT_TRUE(front.View().IsZoomed());
    grid.ToggleEnlarged(0);
    ASSERT_TRUE(WaitUntil([&] { return grid.EnlargedCamera() == -1; }));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(front.View().Transform().Zoom(), fZoom);
    EXPECT_NEAR(front.View().Transform().Centre().x, centre.x, 1e-6);
    EXPECT_NEAR(front.View().Transform().Centre().y, centre.y, 1e-6);
    EXPECT_FALSE(rear.View().IsChanged());

    // Playing, the front camera shows its zoom and the rear its whole picture.
    grid.Play();
    ASSERT_TRUE(WaitUntil([&] { return front.FrameShown() < 0 && rear.FrameShown() < 0; }));
    CFrameLabel& frontLabel = *front.findChild<CFrameLabel*>();
    CFrameLabel& rearLabel = *rear.findChild<CFrameLabel*>();
    // Where the engine cannot crop, the player draws the front's pictures.
    const bool bEngineCrops = VideoOutputArguments().empty();
    EXPECT_TRUE(WaitUntil([&] {
        return front.ViewControl().ZoomOnScreen() && front.ViewControl().Badge().isVisible() &&
               frontLabel.isVisible() != bEngineCrops && frontLabel.ShowsPlayingPicture() != bEngineCrops;
    }));
    EXPECT_FALSE(rearLabel.ShowsPlayingPicture());
    EXPECT_FALSE(rear.ViewControl().Badge().isVisible());
    grid.CloseCameras();
}
