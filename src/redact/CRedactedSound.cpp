/*
 * Overwrites the samples of each sound range in one frame of planar floats. Each range's media
 * times are turned into sample positions counted from the copy's first sample. nChannels is capped
 * at AV_NUM_DATA_POINTERS so that frame.data is never indexed past its end.
 */
#include "redact/CRedactedSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void CRedactedSound::Cover(AVFrame& frame, std::int64_t nFirst, int nRate, int nChannels) const
{
    nChannels = std::min(nChannels, AV_NUM_DATA_POINTERS);
    for (const SoundRange& range : m_arrRanges) {
        // The range's samples of this frame, counted from the copy's first.
        const std::int64_t nFrom = (range.nFromMs - m_nStartMs) * nRate / 1000 - nFirst;
        // The start rounds down and the end rounds up, so a sample that lies partly in the range
        // is covered. Example: 48000 Hz, a range of 1000 to 1500 ms, a start of 500 ms, nFirst
        // 23552 and 1024 samples give nFrom 448 and nTo 24448. nTo is clamped to 1024, so samples
        // 448 to 1023 are covered.
        const std::int64_t nTo = ((range.nToMs - m_nStartMs) * nRate + 999) / 1000 - nFirst;
        const int nBegin = static_cast<int>(std::clamp<std::int64_t>(nFrom, 0, frame.nb_samples));
        const int nEnd = static_cast<int>(std::clamp<std::int64_t>(nTo, 0, frame.nb_samples));
        for (int c = 0; c < nChannels; ++c) {
            // A recording of one channel has no left and right: the range
            // covers its one channel.
            if (nChannels > 1 && ((range.channels == SoundRange::Channels::left && c != 0) ||
                                  (range.channels == SoundRange::Channels::right && c != 1)))
                continue;
            auto* pSamples = reinterpret_cast<float*>(frame.data[c]);
            for (int i = nBegin; i < nEnd; ++i) {
                // The tone's phase follows the sample's place in the whole copy, so the tone runs
                // on across frames without a jump.
                const double fSeconds = static_cast<double>(nFirst + i) / nRate;
                pSamples[i] = range.effect == SoundRange::Effect::mute
                                  ? 0.0f
                                  : static_cast<float>(kToneLevel *
                                                       std::sin(2 * std::numbers::pi * kToneHz * fSeconds));
            }
        }
    }
}
