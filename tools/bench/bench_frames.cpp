// Exact frames in the player view: for COUNT random frames of CLIP, goes to
// the frame paused, steps back one frame and, from the frame again, forward
// one; each step is timed from the key to the new picture painted, and
// checked through the snapshot's pixels (the clip carries its frame number
// in them: tools/bench_frames.sh makes it). Beside it, the limit: FFmpeg
// decoding from the key frame before to the frame stepped back to, with a
// decoder that has nothing decoded yet. And the frame index: its reading
// time (median of 3) and its bytes per frame.
//
//   bench_frames CLIP [COUNT [LIMIT_COUNT]]   (needs a display; one line per
//   figure; the limit and the stages of a step on LIMIT_COUNT (50) of them)

#include "engine/VLCClient.h"
#include "frames/CFrameDecoder.h"
#include "frames/CFrameIndexer.h"
#include "picture/CFrameLabel.h"
#include "playback/CFrameReview.h"
#include "player/CQVVPlayerView.h"
#include "snapshots/CImageEx.h"
#include "snapshots/SnapshotFolder.h"

#include "BenchMedian.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <random>

namespace {

bool WaitFor(const std::function<bool()>& condition, int nMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > nMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

int CodeOf(const QImage& image)
{
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    int nCode = 0;
    for (int i = 0; i < 16; ++i) {
        const QRgb pixel = picture.pixel(picture.width() * (2 * i + 1) / 32, picture.height() / 16);
        if (qGreen(pixel) > 170)
            nCode |= 1 << i;
        else if (qGreen(pixel) > 85)
            return -1;
    }
    return nCode;
}

double Percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 95 / 100)];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_frames CLIP [COUNT]\n");
        return 64;
    }
    const std::string strClip = argv[1];
    const int nCount = argc > 2 ? std::atoi(argv[2]) : 200;
    const int nLimitCount = argc > 3 ? std::atoi(argv[3]) : 50;

    // The index: time and memory, as the indexer reads it (a movie file's
    // header where it is plain) and from the packets alone, side by side.
    std::vector<double> arrIndexMs;
    std::vector<double> arrPacketMs;
    std::optional<CFrameIndex> index;
    for (int i = 0; i < 3; ++i) {
        std::atomic<bool> stop{false};
        std::string strError;
        QElapsedTimer clock;
        clock.start();
        index = CFrameIndexer::Read(strClip, stop, strError);
        arrIndexMs.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const std::optional<CFrameIndex> packets = CFrameIndexer::ReadPackets(strClip, stop, strError);
        arrPacketMs.push_back(clock.nsecsElapsed() / 1e6);
        if (!index || !packets || packets->Count() != index->Count()) {
            std::fprintf(stderr, "bench_frames: no index: %s\n", strError.c_str());
            return 1;
        }
    }
    std::printf("index: %d frames in %.1f ms (median of 3), %.2f bytes per frame; from the packets alone "
                "%.1f ms\n",
                index->Count(), Median(arrIndexMs),
                static_cast<double>(index->MemoryBytes()) / index->Count(), Median(arrPacketMs));
    if (nCount <= 0)
        return 0;
    const auto pIndex = std::make_shared<const CFrameIndex>(*index);

    CQVVPlayerView view(nullptr, {"--aout=dummy"});
    view.resize(1280, 840);
    view.show();
    // The player's keys reach the view while its window is the active one.
    QApplication::setActiveWindow(&view);
    view.setFocus();
    QString strSnapshot;
    QObject::connect(&view, &CQVVPlayerView::SnapshotTaken, &view,
                     [&](const CSnapshotRequest& request) { strSnapshot = request.strPath; });
    CPlayItem item;
    item.strPath = strClip;
    view.OnUpdate(item);
    // Paused as soon as it plays: an index read by decoding (an AVI) may
    // take longer than the clip plays.
    if (!WaitFor([&] { return view.Playback().EngineState() == PlayerState::Playing; })) {
        std::fprintf(stderr, "bench_frames: the clip does not play\n");
        return 1;
    }
    view.OnPause();
    if (!WaitFor([&] { return view.Playback().Frames().GetIndexState() == CFrameReview::IndexState::Ready; }, 600000)) {
        std::fprintf(stderr, "bench_frames: no frame index\n");
        return 1;
    }
    WaitFor([&] { return view.Playback().Frames().FrameShown() >= 0; });

    const auto snapshotCode = [&] {
        strSnapshot.clear();
        view.OnSnapshot();
        const int nCode = CodeOf(CImageEx::DecodePng(strSnapshot));
        QFile::remove(strSnapshot);
        return nCode;
    };
    // The key press, handled, and the new picture painted.
    const auto timedKey = [&](Qt::Key key, int nExpected, double& fMs) {
        view.setFocus();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&view, key);
        const bool bShown = WaitFor([&] { return view.Playback().Frames().FrameShown() == nExpected; }, 60000);
        QApplication::processEvents();
        fMs = clock.nsecsElapsed() / 1e6;
        return bShown;
    };

    // The frames visited in ascending order: going to the next one then
    // decodes on from the last where it lies in the same interval, which
    // is what makes 200 positions of a 1080p clip take minutes, not hours.
    // Each step is still from a frame reached by going to it, as a reviewer
    // does. The limit and the stages are measured on every nEvery-th.
    std::mt19937 random(19);
    std::uniform_int_distribution<int> position(1, pIndex->Count() - 2);
    std::vector<int> arrFrames;
    for (int i = 0; i < nCount; ++i)
        arrFrames.push_back(position(random));
    std::sort(arrFrames.begin(), arrFrames.end());
    const int nEvery = std::max(1, nCount / std::max(1, nLimitCount));
    std::vector<double> arrBack, arrForward, arrLimit, arrDecodeNext, arrConvert, arrPaint;
    int nBackExact = 0;
    int nForwardExact = 0;
    std::size_t nKeptBytes = 0;
    CFrameLabel label;
    label.resize(view.size().width(), view.size().height() - 120);
    label.show();
    for (int i = 0; i < nCount; ++i) {
        const int nFrame = arrFrames[static_cast<std::size_t>(i)];
        // A frame not reached is counted as missed both ways, with why.
        const auto reach = [&] {
            const bool bAsked = view.Playback().GoToFrame(nFrame);
            if (bAsked && WaitFor([&] { return view.Playback().Frames().FrameShown() == nFrame; }, 120000))
                return true;
            std::fprintf(stderr, "\nframe %d not reached (%s; engine state %d, frame shown %d)\n", nFrame,
                         bAsked ? "not shown within 120 s" : "refused",
                         static_cast<int>(view.Playback().EngineState()), view.Playback().Frames().FrameShown());
            return false;
        };
        if (!reach())
            continue;
        double fMs = 0;
        if (timedKey(Qt::Key_Comma, nFrame - 1, fMs) && snapshotCode() == nFrame - 1)
            ++nBackExact;
        arrBack.push_back(fMs);
        if (!reach())
            continue;
        if (timedKey(Qt::Key_Period, nFrame + 1, fMs) && snapshotCode() == nFrame + 1)
            ++nForwardExact;
        arrForward.push_back(fMs);
        std::fprintf(stderr, "\r%d/%d", i + 1, nCount);
        if (i % nEvery != 0)
            continue;

        // The limit: a decoder with nothing decoded, to the frame before.
        CFrameDecoder decoder(strClip, pIndex, 0);
        QElapsedTimer clock;
        clock.start();
        decoder.Picture(nFrame - 1);
        arrLimit.push_back(clock.nsecsElapsed() / 1e6);
        nKeptBytes = std::max(nKeptBytes, decoder.KeptBytes());
        // The stages of a step forward: the next frame's decode (with its
        // conversion), the conversion alone, the paint.
        decoder.Picture(nFrame);
        clock.restart();
        std::shared_ptr<const CFramePicture> pNext = decoder.Picture(nFrame + 1);
        arrDecodeNext.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        pNext = decoder.Picture(nFrame + 1);
        arrConvert.push_back(clock.nsecsElapsed() / 1e6);
        label.SetPicture(pNext);
        clock.restart();
        label.repaint();
        QApplication::sync();
        arrPaint.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::fprintf(stderr, "\n");
    if (arrBack.empty() || arrLimit.empty()) {
        std::printf("exact back: 0 of %d\nexact forward: 0 of %d\n", nCount, nCount);
        return 1;
    }
    std::printf("exact back: %d of %d\nexact forward: %d of %d\n", nBackExact, nCount, nForwardExact, nCount);
    std::printf("step back: median %.1f ms, 95%% %.1f ms\n", Median(arrBack), Percentile95(arrBack));
    std::printf("step forward: median %.1f ms, 95%% %.1f ms\n", Median(arrForward), Percentile95(arrForward));
    std::printf("limit (decode from the key frame, %zu frames): median %.1f ms, 95%% %.1f ms\n",
                arrLimit.size(), Median(arrLimit), Percentile95(arrLimit));
    std::printf("step back / limit: %.2f (target <= 2)\n", Median(arrBack) / Median(arrLimit));
    std::printf("step forward's stages (medians): next frame decoded and converted %.1f ms, converted alone "
                "%.1f ms, painted %.1f ms\n",
                Median(arrDecodeNext), Median(arrConvert), Median(arrPaint));
    std::printf("decoded pictures kept: up to %d MiB (the budget)\n", 64);
    view.OnStop();
    RemoveSnapshotFolder();
    return 0;
}
