// The window side of tools/bench_multicam.sh: shows recordings side by side
// in the cameras' grid, as "Play All Cameras" does, and reads each camera's
// frame number from the screen's pixels (the clips carry it as a row of
// boxes, one per bit). Prints one line per figure; the script compares them.
//
//   bench_multicam_driver SECONDS SEEKS CLIP...
//
// Each clip's name holds its recording start after the first '_' as
// YYYYMMDDhhmmss; the grid is given the starts the player's own reader
// finds, and the driver checks the pictures against the names it was
// given: a frame's clock time is that start plus its number times 40 ms.

#include "cameras/CCameraGridView.h"
#include "cameras/CCameraTile.h"
#include "engine/EngineEnvironment.h"
#include "library/CRecordingClock.h"
#include "playback/CVideoLabel.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QScreen>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kFrameMs = 40.0;
// The boxes as the clips draw them (1280 x 720): box j at x = 20 + 90 j,
// 70 wide, from y = 580, 100 high; box 0 is always white, box 1 always
// black, boxes 2 .. 13 are bits 0 .. 11 of the frame number.
constexpr int kBits = 12;

bool WaitFor(const std::function<bool()>& condition, int nMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > nMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void Settle(int nMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    WaitFor([&] { return timer.elapsed() >= nMilliseconds; }, nMilliseconds + 1000);
}

double CpuSeconds()
{
    std::ifstream stat("/proc/self/stat");
    std::string strLine;
    std::getline(stat, strLine);
    const auto nClose = strLine.rfind(')');
    std::vector<std::string> arrFields;
    std::string strField;
    for (char c : strLine.substr(nClose + 2)) {
        if (c == ' ') {
            arrFields.push_back(strField);
            strField.clear();
        } else {
            strField += c;
        }
    }
    // utime and stime are fields 14 and 15, the 12th and 13th after the name.
    return (std::stod(arrFields.at(11)) + std::stod(arrFields.at(12))) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The start written in a clip's name, in ms since the epoch.
std::optional<std::int64_t> StartFromName(const QString& strPath)
{
    const QStringList arrParts = QFileInfo(strPath).completeBaseName().split(QLatin1Char('_'));
    if (arrParts.size() < 2)
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(arrParts[1].left(14), QStringLiteral("yyyyMMddhhmmss"));
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(time.date(), time.time(), Qt::UTC).toMSecsSinceEpoch();
}

// Where the engine shows a 16:9 picture inside a tile's video area, on the
// screen.
QRect PictureRect(const CCameraTile& tile)
{
    const auto* pVideo = tile.findChild<CVideoLabel*>();
    const QRect rcArea(pVideo->mapToGlobal(QPoint(0, 0)), pVideo->size());
    const QSize size = QSize(1280, 720).scaled(rcArea.size(), Qt::KeepAspectRatio);
    return {rcArea.center() - QPoint(size.width() / 2, size.height() / 2), size};
}

// The frame number a camera shows on the screen, or none when its boxes
// cannot be read (no picture yet, or the idle panel).
std::optional<int> ReadFrameNumber(const QImage& screen, const CCameraTile& tile)
{
    const QRect rc = PictureRect(tile);
    const auto luma = [&](int nBox) {
        const double fx = (20 + 90 * nBox + 35) / 1280.0;
        const double fy = (580 + 50) / 720.0;
        const QPoint at(rc.x() + static_cast<int>(fx * rc.width()),
                        rc.y() + static_cast<int>(fy * rc.height()));
        if (!screen.rect().contains(at))
            return -1;
        return qGray(screen.pixel(at));
    };
    const int nWhite = luma(0);
    const int nBlack = luma(1);
    if (nWhite < 0 || nWhite - nBlack < 100)
        return std::nullopt;
    int nFrame = 0;
    for (int k = 0; k < kBits; ++k)
        if (luma(2 + k) * 2 > nWhite + nBlack)
            nFrame |= 1 << k;
    return nFrame;
}

QImage GrabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

struct Sample {
    bool bAll = false;
    double fMediaSpread = 0; // largest difference of the media times shown
    double fClockSpread = 0; // largest difference of the clock times shown
};

Sample Read(const CCameraGridView& grid, const std::vector<std::optional<std::int64_t>>& arrStarts)
{
    const std::int64_t nNow = grid.SharedTime();
    const QImage screen = GrabScreen();
    static const bool bReport = std::getenv("QVV_REPORT_SYNC") != nullptr;
    std::vector<double> arrMedia;
    std::vector<double> arrClock;
    for (int i = 0; i < grid.CameraCount(); ++i) {
        const CCameraTile& tile = *grid.Tile(i);
        if (!tile.IsRecording())
            continue;
        const std::optional<int> nFrame = ReadFrameNumber(screen, tile);
        if (!nFrame)
            return {};
        arrMedia.push_back(*nFrame * kFrameMs);
        arrClock.push_back(static_cast<double>(arrStarts[static_cast<std::size_t>(i)].value_or(0)) +
                           *nFrame * kFrameMs);
        if (bReport)
            std::fprintf(stderr, "screen: camera %d shows %+.0f ms from the clock\n", i,
                         static_cast<double>(grid.Clock().SharedTimeOf(static_cast<std::size_t>(i), 0)) +
                             *nFrame * kFrameMs - static_cast<double>(nNow));
    }
    if (arrMedia.empty())
        return {};
    const auto spread = [](const std::vector<double>& arr) {
        const auto [pMin, pMax] = std::minmax_element(arr.begin(), arr.end());
        return *pMax - *pMin;
    };
    return {true, spread(arrMedia), spread(arrClock)};
}

std::vector<CCameraGridView::Camera> Cameras(const std::vector<QString>& arrClips, bool bClockKnown)
{
    std::vector<CCameraGridView::Camera> arrCameras;
    const CRecordingClock clock;
    for (const QString& strClip : arrClips) {
        // The player's own reader of recording starts, as "Play All Cameras"
        // uses it.
        const RecordingStart start = clock.StartOf(strClip.toStdString());
        arrCameras.push_back(
            {QFileInfo(strClip).completeBaseName(), strClip.toStdString(),
             bClockKnown && start.HasClock() ? std::optional(start.nStartUs / 1000) : std::nullopt});
    }
    return arrCameras;
}

struct StartFigures {
    // Seconds from showing the cameras to every camera showing what it
    // must at the start: its picture when it records then, its idle panel
    // when its recording begins later; -1 when that never came.
    double fAll = -1.0;
    // The latest of the later-starting cameras' first pictures, in ms after
    // the shared clock reached their start (0 without such a camera).
    double fLateMs = 0.0;
};

StartFigures StartTime(CCameraGridView& grid, const std::vector<QString>& arrClips, bool bClockKnown)
{
    QElapsedTimer timer;
    timer.start();
    grid.ShowCameras(QStringLiteral("bench"), Cameras(arrClips, bClockKnown));
    const auto nCameras = static_cast<std::size_t>(grid.CameraCount());
    const std::int64_t nBegin = grid.Clock().Begin();
    std::vector<qint64> arrDue(nCameras, -1);
    std::vector<qint64> arrShown(nCameras, -1);
    StartFigures figures;
    const bool bShown = WaitFor(
        [&] {
            const std::int64_t nNow = grid.SharedTime();
            const QImage screen = GrabScreen();
            bool bAsDue = true;
            bool bEveryPicture = true;
            for (std::size_t i = 0; i < nCameras; ++i) {
                const CCameraTile& tile = *grid.Tile(static_cast<int>(i));
                const bool bPicture = ReadFrameNumber(screen, tile).has_value();
                if (arrDue[i] < 0 && grid.IsPlaying() && nNow >= grid.Clock().SharedTimeOf(i, 0))
                    arrDue[i] = timer.elapsed();
                if (bPicture && arrShown[i] < 0)
                    arrShown[i] = timer.elapsed();
                // What it must show at the start: a camera whose recording
                // begins later its idle panel (once its own start came, its
                // picture counts in the figure of its own below).
                const bool bLater = grid.Clock().SharedTimeOf(i, 0) > nBegin;
                bAsDue = bAsDue && (bLater ? arrDue[i] >= 0 || !tile.IdleText().isEmpty() : bPicture);
                bEveryPicture = bEveryPicture && bPicture;
            }
            if (bAsDue && figures.fAll < 0)
                figures.fAll = timer.elapsed() / 1000.0;
            return figures.fAll >= 0 && bEveryPicture;
        },
        30000);
    for (std::size_t i = 0; bShown && i < nCameras; ++i)
        if (grid.Clock().SharedTimeOf(i, 0) > nBegin)
            figures.fLateMs = std::max(figures.fLateMs, static_cast<double>(arrShown[i] - arrDue[i]));
    grid.CloseCameras();
    Settle(500);
    if (!bShown)
        figures.fAll = -1.0;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    PointEngineAtPluginsFolder();
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_multicam_driver SECONDS SEEKS CLIP...\n");
        return 64;
    }
    const int nSeconds = std::atoi(argv[1]);
    const int nSeeks = std::atoi(argv[2]);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin Video Player Bench"));
    std::vector<QString> arrClips;
    for (int i = 3; i < argc; ++i)
        arrClips.push_back(QString::fromLocal8Bit(argv[i]));
    std::vector<std::optional<std::int64_t>> arrStarts;
    for (const QString& strClip : arrClips)
        arrStarts.push_back(StartFromName(strClip));
    const bool bClockKnown = std::getenv("BENCH_ALIGN_ON_START") == nullptr;

    CCameraGridView grid;
    grid.resize(1280, 720);
    grid.move(0, 0);
    grid.show();
    Settle(500);

    // The start: one camera alone, then all of them, three times each.
    std::vector<double> arrOne;
    std::vector<double> arrAll;
    std::vector<double> arrLate;
    for (int nRun = 0; nRun < 3; ++nRun) {
        arrOne.push_back(StartTime(grid, {arrClips.front()}, bClockKnown).fAll);
        const StartFigures all = StartTime(grid, arrClips, bClockKnown);
        arrAll.push_back(all.fAll);
        arrLate.push_back(all.fLateMs);
    }
    std::sort(arrOne.begin(), arrOne.end());
    std::sort(arrAll.begin(), arrAll.end());
    std::sort(arrLate.begin(), arrLate.end());
    std::printf("start one %.3f all %.3f\n", arrOne[1], arrAll[1]);
    std::printf("late camera's first picture %.0f ms after its clock time\n", arrLate[1]);

    grid.ShowCameras(QStringLiteral("bench"), Cameras(arrClips, bClockKnown));
    const QRect rcPicture = PictureRect(*grid.Tile(0));
    std::printf("picture %dx%d clock %s\n", rcPicture.width(), rcPicture.height(),
                grid.Clock().IsClockKnown() ? "known" : "aligned-on-start");
    if (!WaitFor([&] { return Read(grid, arrStarts).bAll; }, 30000)) {
        std::fprintf(stderr, "bench_multicam_driver: the cameras never all showed a readable frame\n");
        return 1;
    }
    // Drift during playback: a look every 2 s.
    const double fCpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int nSample = 1; nSample * 2 <= nSeconds; ++nSample) {
        WaitFor([&] { return wall.elapsed() >= nSample * 2000; }, 5000);
        const Sample sample = Read(grid, arrStarts);
        if (sample.bAll)
            std::printf("play %d media %.0f clock %.0f\n", nSample * 2, sample.fMediaSpread,
                        sample.fClockSpread);
        else
            std::printf("play %d unreadable\n", nSample * 2);
        std::fflush(stdout);
    }
    const double fCpu = CpuSeconds() - fCpuStart;
    std::printf("cpu %.2f over %.2f\n", fCpu, wall.elapsed() / 1000.0);

    // Seeks to random places, playing; each read once the grid settled.
    for (int nSeek = 1; nSeek <= nSeeks; ++nSeek) {
        grid.SeekToFraction(0.05 + 0.6 * QRandomGenerator::global()->generateDouble());
        Settle(2500);
        const Sample sample = Read(grid, arrStarts);
        if (sample.bAll)
            std::printf("seek %d media %.0f clock %.0f\n", nSeek, sample.fMediaSpread, sample.fClockSpread);
        else
            std::printf("seek %d unreadable\n", nSeek);
        std::fflush(stdout);
    }
    grid.CloseCameras();
    return 0;
}
