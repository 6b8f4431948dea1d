#include "engine/NXMemoryVoice.h"
#include "engine/NXSample.h"
#include <cmath>

void NXMemoryVoice::processFrameHelper(double framePosition, float& left, float& right) noexcept
{
    const auto frame = static_cast<uint64_t>(framePosition);
    const double fraction = framePosition - static_cast<double>(frame);
    if (fraction == 0.0 || std::abs(fraction) < 0x1p-52)
        getAudioSamples(frame, left, right);
    else
        resample(frame, static_cast<float>(fraction), left, right);
}

void NXMemoryVoice::readFrame(uint64_t frame, float& left, float& right) const noexcept
{
    const uint64_t frames = sample->streaming ? static_cast<uint64_t>(sample->headLength) : sample->getNumFrames();
    if (sample->data == nullptr || frame >= frames)
        return;
    if (sample->getNumChannels() == 2)
    {
        left = sample->data[2 * frame];
        right = sample->data[2 * frame + 1];
    }
    else
        left = right = sample->data[frame];
}

void NXMemoryVoice::getAudioSamples(uint64_t frame, float& left, float& right) noexcept
{
    if (active && sample != nullptr)
        readFrame(frame, left, right);
}

void NXMemoryVoice::resample(uint64_t frame, float fraction, float& left, float& right) noexcept
{
    float l[4] = {}, r[4] = {}; // frames i - 1 .. i + 2; silence where there is none
    if (frame > 0)
        getAudioSamples(frame - 1, l[0], r[0]);
    for (int k = 1; k < 4; ++k)
        getAudioSamples(frame + static_cast<uint64_t>(k - 1), l[k], r[k]);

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
    right = sample->getNumChannels() == 2 ? at(r) : left;
}
