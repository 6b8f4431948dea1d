#include "engine/NXMemoryVoice.h"
#include "engine/NXSample.h"
#include <algorithm>
#include <cmath>

namespace
{
/** The frames a memory voice can read: a whole sample, or the preloaded head of a streaming one. */
struct FrameSource
{
    const float* data;
    uint64_t frames;
    bool stereo;

    explicit FrameSource(const NXSample& sample) noexcept
        : data(sample.data), frames(sample.data == nullptr ? 0
                                    : sample.streaming     ? static_cast<uint64_t>(sample.headLength)
                                                           : sample.getNumFrames()),
          stereo(sample.getNumChannels() == 2)
    {
    }

    /** Frame i, or nothing written outside the data. */
    void read(uint64_t frame, float& left, float& right) const noexcept
    {
        if (frame >= frames)
            return;
        if (stereo)
        {
            left = data[2 * frame];
            right = data[2 * frame + 1];
        }
        else
            left = right = data[frame];
    }
};
} // namespace

NXVoice::Readable NXMemoryVoice::readable() noexcept
{
    const FrameSource source(*sample);
    // The last two frames of the sample interpolate linearly: they are never read as inside.
    return { source.data, 0, std::min(source.frames, sample->getNumFrames()), source.stereo ? 2 : 1 };
}

void NXMemoryVoice::processFrameHelper(double framePosition, float& left, float& right) noexcept
{
    const auto frame = static_cast<uint64_t>(framePosition);
    const double fraction = framePosition - static_cast<double>(frame);
    if (fraction == 0.0 || std::abs(fraction) < 0x1p-52)
        getAudioSamples(frame, left, right);
    else
        resample(frame, static_cast<float>(fraction), left, right);
}

void NXMemoryVoice::getAudioSamples(uint64_t frame, float& left, float& right) noexcept
{
    if (active && sample != nullptr)
        FrameSource(*sample).read(frame, left, right);
}

void NXMemoryVoice::resample(uint64_t frame, float fraction, float& left, float& right) noexcept
{
    if (!active || sample == nullptr)
        return;
    const FrameSource source(*sample);
    float l[4] = {}, r[4] = {}; // frames i - 1 .. i + 2; silence where there is none
    if (frame > 0)
        source.read(frame - 1, l[0], r[0]);
    for (int k = 1; k < 4; ++k)
        source.read(frame + static_cast<uint64_t>(k - 1), l[k], r[k]);

    const uint64_t frames = sample->getNumFrames();
    const auto at = [&](const float* y)
    {
        if (frame + 2 == frames)
            return y[1] + (y[2] - y[1]) * fraction; // the last two frames: linear
        if (frame + 1 == frames)
            return y[1] + (y[1] - y[0]) * fraction;
        return interpolate(y[0], y[1], y[2], y[3], fraction);
    };
    left = at(l);
    right = source.stereo ? at(r) : left;
}
