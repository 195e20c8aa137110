// Exact frames in every kind of video a package may hold: the index of
// each, and the decoder's picture of each frame on a go-to and steps back
// and forth across a key frame, checked against the number drawn into the
// picture and against ffmpeg's own decoding of that frame.

#include "FrameClips.h"
#include "frames/CFrameDecoder.h"
#include "frames/CFrameIndexer.h"
#include "frames/CPictureAtTime.h"
#include "frames/CTimelineCheck.h"

#include <gtest/gtest.h>

using namespace qvvtest;

TEST(FrameFormats, EveryKindOfVideoGivesEachFrameUnderItsOwnNumber)
{
    for (const FormatClip& clip : FormatClips()) {
        SCOPED_TRACE(clip.strName);
        std::atomic<bool> stop{false};
        std::string strError;
        std::optional<CFrameIndex> index = CFrameIndexer::Read(clip.strPath, stop, strError);
        ASSERT_TRUE(index) << strError;
        EXPECT_EQ(index->Count(), clip.nFrames);
        for (int i = 1; i < index->Count(); ++i)
            ASSERT_GT(index->MediaMs(i), index->MediaMs(i - 1)) << i;
        // Frame K just after the second key frame, three back across it, two on.
        CFrameDecoder decoder(clip.strPath, std::make_shared<const CFrameIndex>(std::move(*index)));
        const int nK = 2 * clip.nKeyInterval + 1;
        std::vector<std::vector<std::uint8_t>> arrReference;
        for (const int nFrame : {nK, nK - 1, nK - 2, nK - 3, nK - 2, nK - 1}) {
            SCOPED_TRACE(nFrame);
            const std::unique_ptr<CFramePicture> pPicture = decoder.Picture(nFrame);
            ASSERT_TRUE(pPicture) << decoder.Error();
            EXPECT_EQ(pPicture->nFrame, nFrame);
            EXPECT_EQ(ReadFrameCode(pPicture->arrPixels.data(), pPicture->nWidth, pPicture->nHeight,
                                    pPicture->nWidth * 4),
                      nFrame);
            if (arrReference.empty())
                arrReference = FfmpegFrames(clip.strPath, nK - 3, nK, pPicture->nWidth, pPicture->nHeight);
            ASSERT_EQ(arrReference.size(), 4u);
            EXPECT_GE(Psnr(pPicture->arrPixels, arrReference[static_cast<std::size_t>(nFrame - (nK - 3))]),
                      40.0);
        }
    }
}

TEST(FrameFormats, AnIndexWhoseTimesAreNotThePicturesGivesNoPictureUnderANumber)
{
    // H.264 with B-frames remuxed from an AVI into MP4: every packet's
    // presentation time is its decoding time, so the index read from the
    // movie header numbers the frames in decoding order.
    const FormatClip& avi = FormatClips()[7];
    ASSERT_EQ(avi.strName, "H.264 AVI");
    TempFolder dir;
    const std::string strRemuxed = dir / "h264-remuxed.mp4";
    Remux(avi.strPath, strRemuxed);
    std::atomic<bool> stop{false};
    std::string strError;
    std::optional<CFrameIndex> index = CFrameIndexer::Read(strRemuxed, stop, strError);
    ASSERT_TRUE(index) << strError;
    CFrameDecoder decoder(strRemuxed, std::make_shared<const CFrameIndex>(std::move(*index)));
    // From the start, at a key frame, and stepping: a picture, if any, is
    // its frame; the decoder soon tells the order is not the index's.
    for (const int nFrame : {0, 1, 2, 41, 40, 39, 38, 39, 40}) {
        SCOPED_TRACE(nFrame);
        const std::unique_ptr<CFramePicture> pPicture = decoder.Picture(nFrame);
        if (pPicture) {
            EXPECT_EQ(ReadFrameCode(pPicture->arrPixels.data(), pPicture->nWidth, pPicture->nHeight,
                                    pPicture->nWidth * 4),
                      nFrame);
        }
    }
    EXPECT_TRUE(decoder.OrderContradicted());
    EXPECT_EQ(decoder.Picture(0), nullptr);
}

TEST(FrameFormats, WithoutAnIndexThePictureAtATimeCarriesItsOwnTime)
{
    // The decoder's own times, where packets carry presentation times: the
    // picture at a time is the frame on screen then, under the index's time
    // for it, and the pictures after it come in their order. (The MPEG-4
    // file remuxed from AVI carries decoding times alone: its pictures' order
    // is known only from the index.)
    for (const FormatClip& clip : FormatClips()) {
        if (clip.strName.find("remuxed") != std::string::npos)
            continue;
        SCOPED_TRACE(clip.strName);
        std::atomic<bool> stop{false};
        std::string strError;
        const std::optional<CFrameIndex> index = CFrameIndexer::Read(clip.strPath, stop, strError);
        ASSERT_TRUE(index) << strError;
        CPictureAtTime pictures(clip.strPath);
        const auto code = [](const CFramePicture& picture) {
            return ReadFrameCode(picture.arrPixels.data(), picture.nWidth, picture.nHeight,
                                 picture.nWidth * 4);
        };
        const int nLast = index->Count() - 1;
        const int nK = 2 * clip.nKeyInterval + 1;
        // Within frame K's time, at its start, before the first picture,
        // and after the last (where the container gives the last pictures no
        // time of their own, as an AVI does, the last one with a time).
        const struct {
            std::int64_t nMs;
            int nFirst;
            int nFrame;
        } arrCases[] = {{index->MediaMs(nK) + 1, nK, nK},
                        {index->MediaMs(nK - 3), nK - 3, nK - 3},
                        {-500, 0, 0},
                        {index->MediaMs(nLast) + 60000, nLast - 2, nLast}};
        for (const auto& at : arrCases) {
            SCOPED_TRACE(at.nMs);
            const std::unique_ptr<CFramePicture> pPicture = pictures.At(at.nMs);
            ASSERT_TRUE(pPicture) << pictures.Error();
            EXPECT_EQ(pPicture->nFrame, -1);
            const int nCode = code(*pPicture);
            EXPECT_GE(nCode, at.nFirst);
            EXPECT_LE(nCode, at.nFrame);
            ASSERT_GE(nCode, 0);
            EXPECT_EQ(pPicture->nMediaMs, index->MediaMs(nCode));
        }
        ASSERT_TRUE(pictures.At(index->MediaMs(nK)));
        for (int nFrame = nK + 1; nFrame <= nK + 2; ++nFrame) {
            const std::unique_ptr<CFramePicture> pNext = pictures.Next();
            ASSERT_TRUE(pNext) << pictures.Error();
            EXPECT_EQ(code(*pNext), nFrame);
            EXPECT_EQ(pNext->nMediaMs, index->MediaMs(nFrame));
        }
    }
    // Sound alone gives no picture, with the reason.
    TempFolder dir;
    const std::string strSound = dir / "sound.m4a";
    MakeSoundFile(strSound, 2);
    CPictureAtTime sound(strSound);
    EXPECT_EQ(sound.At(500), nullptr);
    EXPECT_EQ(sound.Error(), "no video stream");
}

TEST(FrameFormats, ProgramStreamPicturesWithoutTimesArePlacedByTheirTemporalReference)
{
    // A still picture with sharp edges at 704 x 396: the pictures after each
    // key frame are small, several start in one pack, and only the first of
    // them carries a time. Either muxer.
    TempFolder dir;
    for (const char* pMuxer : {"mpeg", "vob"}) {
        SCOPED_TRACE(pMuxer);
        CountedClipRecipe recipe;
        recipe.nWidth = 704;
        recipe.nHeight = 396;
        recipe.nFrames = 200;
        recipe.nKeyInterval = 50;
        recipe.strSource = "smptebars";
        recipe.arrCodec = {"-c:v", "mpeg2video", "-bf", "2", "-g", "50", "-q:v", "2"};
        recipe.arrOutput = {"-f", pMuxer};
        const std::string strPath = dir / (std::string("still-") + pMuxer + ".mpg");
        MakeCountedClip(strPath, recipe);
        const ProgramRun probe =
            RunProgram("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "packet=pts",
                                   "-of", "csv=p=0", strPath});
        ASSERT_NE(probe.out.find("N/A"), std::string::npos) << "every picture of the clip carries a time";

        std::atomic<bool> stop{false};
        std::string strError;
        std::optional<CFrameIndex> index = CFrameIndexer::Read(strPath, stop, strError);
        ASSERT_TRUE(index) << strError;
        ASSERT_EQ(index->Count(), 200);
        // The clip's frames are 40 ms apart: no time is guessed otherwise.
        for (int i = 0; i < index->Count(); ++i)
            ASSERT_EQ(index->MediaMs(i), 40 * i) << i;
        // The timeline's reader of the packets places them alike.
        const std::optional<CTimelineCheck::Result> timeline =
            CTimelineCheck::OfFile(strPath, stop, strError);
        ASSERT_TRUE(timeline) << strError;
        EXPECT_EQ(timeline->nFrames, 200);
        EXPECT_TRUE(timeline->arrFindings.empty()) << timeline->arrFindings.front().Text();

        // Each picture is known again after a seek, across a key frame and
        // in the packs where pictures share one.
        CFrameDecoder decoder(strPath, std::make_shared<const CFrameIndex>(std::move(*index)));
        for (const int nFrame : {101, 100, 99, 98, 99, 100, 37, 150, 199}) {
            SCOPED_TRACE(nFrame);
            const std::unique_ptr<CFramePicture> pPicture = decoder.Picture(nFrame);
            ASSERT_TRUE(pPicture) << decoder.Error();
            EXPECT_EQ(pPicture->nFrame, nFrame);
            EXPECT_EQ(ReadFrameCode(pPicture->arrPixels.data(), pPicture->nWidth, pPicture->nHeight,
                                    pPicture->nWidth * 4),
                      nFrame);
        }
        EXPECT_FALSE(decoder.OrderContradicted());
    }
}
