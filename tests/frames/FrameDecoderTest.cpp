#include "frames/CFrameDecoder.h"
#include "frames/CFrameIndexer.h"
#include "frames/CFrameWorker.h"
#include "frames/FrameClips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace qvvtest {
namespace {

std::shared_ptr<const CFrameIndex> IndexOf(const std::string& strPath)
{
    std::atomic<bool> stop{false};
    std::string strError;
    std::optional<CFrameIndex> index = CFrameIndexer::Read(strPath, stop, strError);
    if (!index)
        throw std::runtime_error("no index for " + strPath + ": " + strError);
    return std::make_shared<const CFrameIndex>(std::move(*index));
}

int CodeOf(const CFramePicture& picture)
{
    return ReadFrameCode(picture.arrPixels.data(), picture.nWidth, picture.nHeight, picture.nWidth * 4);
}

// Forward from the start, a jump into the second key-frame interval, back
// across its key frame (25) into the first, back from just after a key
// frame, forward again out of the kept pictures, the last frame, and
// random jumps.
const std::vector<int> kWalk = {0,  1,  2,  3,  37, 36, 35, 30, 26, 25, 24, 23, 22, 23, 24, 25,
                                26, 51, 50, 49, 74, 73, 72, 0,  60, 10, 49, 50, 51, 52, 5,  74};

TEST(FrameDecoder, EveryStepLandsOnTheFrameAskedFor)
{
    for (const std::string& strPath : {TestClips().strMp4, TestClips().strTs}) {
        SCOPED_TRACE(strPath);
        const auto pIndex = IndexOf(strPath);
        CFrameDecoder decoder(strPath, pIndex);
        for (const int nFrame : kWalk) {
            SCOPED_TRACE(nFrame);
            const std::unique_ptr<CFramePicture> pPicture = decoder.Picture(nFrame);
            ASSERT_NE(pPicture, nullptr) << decoder.Error();
            EXPECT_EQ(CodeOf(*pPicture), nFrame);
            EXPECT_EQ(pPicture->nFrame, nFrame);
            EXPECT_EQ(pPicture->nMediaMs, pIndex->MediaMs(nFrame));
            EXPECT_EQ(pPicture->nWidth, 320);
            EXPECT_EQ(pPicture->nHeight, 240);
        }
        EXPECT_EQ(decoder.Picture(75), nullptr);
        EXPECT_EQ(decoder.Picture(-1), nullptr);
    }
}

TEST(FrameDecoder, VariableRateClipStepsByItsFrames)
{
    const auto pIndex = IndexOf(TestClips().strVariable);
    CFrameDecoder decoder(TestClips().strVariable, pIndex);
    for (const int nFrame : {29, 28, 20, 12, 11, 10, 9, 0, 15}) {
        SCOPED_TRACE(nFrame);
        const auto pPicture = decoder.Picture(nFrame);
        ASSERT_NE(pPicture, nullptr) << decoder.Error();
        EXPECT_EQ(CodeOf(*pPicture), nFrame);
    }
}

TEST(FrameDecoder, KeptPicturesStayWithinTheBudget)
{
    // 320 x 240 in 4:2:0 is 115,200 bytes a picture (more with the
    // decoder's padding): a budget of 1 MB keeps a handful.
    const std::size_t nBudget = 1u << 20;
    CFrameDecoder decoder(TestClips().strMp4, IndexOf(TestClips().strMp4), nBudget);
    ASSERT_NE(decoder.Picture(49), nullptr);
    EXPECT_GE(decoder.KeptPictures(), 2u);
    EXPECT_LE(decoder.KeptBytes(), nBudget);
    // The frames before the one shown are kept: stepping back decodes nothing.
    for (int nFrame = 48; nFrame > 49 - static_cast<int>(decoder.KeptPictures()); --nFrame)
        EXPECT_EQ(CodeOf(*decoder.Picture(nFrame)), nFrame);
}

TEST(FrameDecoder, BrokenOrMissingFileGivesNoPicture)
{
    TempFolder dir;
    const auto pIndex = IndexOf(TestClips().strMp4);
    // The file changed after it was indexed: its middle is gone.
    const std::string strCut = dir / "cut.ts";
    const std::string strWhole = ReadFile(TestClips().strTs);
    std::ofstream(strCut, std::ios::binary) << strWhole.substr(0, strWhole.size() / 3);
    CFrameDecoder cut(strCut, IndexOf(TestClips().strTs));
    EXPECT_EQ(cut.Picture(74), nullptr);
    EXPECT_FALSE(cut.Error().empty());
    CFrameDecoder missing(dir / "gone.mp4", pIndex);
    EXPECT_EQ(missing.Picture(0), nullptr);
    EXPECT_FALSE(missing.Error().empty());
}

TEST(FrameDecoder, ADecodeToldToGiveUpLeavesTheDecoderWhereItWas)
{
    // Work ahead that gives way to a request must not throw away the
    // decoder's place: the next frame ahead goes on from there.
    std::atomic<bool> stop{false};
    CFrameDecoder decoder(TestClips().strMp4, IndexOf(TestClips().strMp4), 64u << 20, &stop);
    ASSERT_NE(decoder.Picture(10), nullptr);
    const int nSeeks = decoder.Seeks();
    stop = true;
    EXPECT_EQ(decoder.Picture(20), nullptr);
    EXPECT_EQ(decoder.Seeks(), nSeeks);
    stop = false;
    const std::unique_ptr<CFramePicture> pPicture = decoder.Picture(12);
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(CodeOf(*pPicture), 12);
    EXPECT_EQ(decoder.Seeks(), nSeeks);
}

TEST(FrameWorker, TheNewestRequestIsAnsweredLast)
{
    std::mutex lock;
    std::vector<std::pair<int, std::uint64_t>> arrAnswers;
    std::vector<int> arrCodes;
    {
        CFrameWorker worker(
            TestClips().strMp4, IndexOf(TestClips().strMp4),
            [&](std::shared_ptr<const CFramePicture> pPicture, int nFrame, std::uint64_t nTag) {
                std::lock_guard<std::mutex> guard(lock);
                arrAnswers.emplace_back(nFrame, nTag);
                arrCodes.push_back(pPicture ? CodeOf(*pPicture) : -2);
            });
        for (int i = 0; i < 20; ++i)
            worker.Request(i, static_cast<std::uint64_t>(i) + 100);
        ASSERT_TRUE(PollUntil(
            [&] {
                std::lock_guard<std::mutex> guard(lock);
                return !arrAnswers.empty() && arrAnswers.back().first == 19;
            },
            std::chrono::seconds(30)));
    }
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(arrAnswers.back().second, 119u);
    for (std::size_t i = 0; i < arrAnswers.size(); ++i)
        EXPECT_EQ(arrCodes[i], arrAnswers[i].first);
    // Requests that came while one was decoded were folded.
    EXPECT_LE(arrAnswers.size(), 20u);
}

TEST(FrameWorker, StepsEitherWayGiveTheirFrameWhetherMadeAheadOrNot)
{
    // Each answer is awaited, so the next request finds the neighbours made
    // ahead, being made (and stopped), or not among them; around key frames
    // (every 25) and at both ends.
    std::mutex lock;
    std::vector<std::pair<int, int>> arrAnswers;
    CFrameWorker worker(TestClips().strMp4, IndexOf(TestClips().strMp4),
                        [&](std::shared_ptr<const CFramePicture> pPicture, int nFrame, std::uint64_t) {
                            std::lock_guard<std::mutex> guard(lock);
                            arrAnswers.emplace_back(nFrame, pPicture ? CodeOf(*pPicture) : -2);
                        });
    const std::vector<int> arrFrames = {25, 24, 25, 26, 27, 26, 49, 50, 49, 48,
                                        74, 73, 74, 0,  1,  0,  1,  2,  60};
    std::uint64_t nTag = 0;
    for (const int nFrame : arrFrames) {
        worker.Request(nFrame, ++nTag);
        ASSERT_TRUE(PollUntil(
            [&] {
                std::lock_guard<std::mutex> guard(lock);
                return arrAnswers.size() == nTag;
            },
            std::chrono::seconds(30)))
            << "frame " << nFrame;
    }
    std::lock_guard<std::mutex> guard(lock);
    for (std::size_t i = 0; i < arrFrames.size(); ++i) {
        EXPECT_EQ(arrAnswers[i].first, arrFrames[i]);
        EXPECT_EQ(arrAnswers[i].second, arrFrames[i]) << "answer " << i;
    }
}

} // namespace
} // namespace qvvtest
