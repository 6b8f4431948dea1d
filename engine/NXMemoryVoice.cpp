#include "engine/NXMemoryVoice.h"
#include "engine/NXSample.h"
#include <cmath>

namespace
{
/** Niemitalo's optimal 4-point, 3rd-order polynomial interpolator for 2x oversampled input, in its
    z-form (z = fraction - 1/2), between y0 and y1. */
float interpolate(float ym1, float y0, float y1, float y2, float fraction) noexcept
{
    const float z = fraction - 0.5f;
    const float even1 = y1 + y0, odd1 = y1 - y0;
    const float even2 = y2 + ym1, odd2 = y2 - ym1;
    const float c0 = even1 * 0.45868972f + even2 * 0.041314021f;
    const float c1 = odd1 * 0.48068026f + odd2 * 0.17577925f;
    const float c2 = even1 * -0.24618500f + even2 * 0.24614027f;
    const float c3 = odd1 * -0.36030924f + odd2 * 0.10174986f;
    return ((c3 * z + c2) * z + c1) * z + c0;
}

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
