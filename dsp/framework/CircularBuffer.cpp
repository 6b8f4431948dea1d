/*
 * Delays audio by swapping each input with the sample stored at the current position and stepping
 * round the line, so a sample comes back after length exchanges. The change methods only recompute
 * length and mark a resize; resize then grows the lines and restarts at position 0. The mono
 * buffer leaves that call to its owner, while the stereo one makes it at the start of a block.
 */
#include "dsp/framework/CircularBuffer.h"
#include <algorithm>

CircularBuffer::CircularBuffer(float rate, float seconds)
    : sampleRate(rate), time(seconds), length(std::max(1, static_cast<int>(seconds * rate)))
{
}

void CircularBuffer::changeDelayTime(float seconds) noexcept
{
    time = seconds;
    // Fractions of a sample are dropped and at least one sample stays: 0.5 s at 44100 Hz gives
    // 22050, 0 s gives 1.
    length = std::max(1, static_cast<int>(seconds * sampleRate));
    resizePending = true;
}

void CircularBuffer::changeDelaySamples(int n) noexcept
{
    length = std::max(1, n);
    // The time is derived back from the count so that a later rate change keeps the duration:
    // 24000 samples at 48000 Hz are 0.5 s and become 48000 at 96000 Hz.
    time = static_cast<float>(length) / sampleRate;
    resizePending = true;
}

void CircularBuffer::changeSampleRate(float rate) noexcept
{
    sampleRate = rate;
    length = std::max(1, static_cast<int>(rate * time));
    resizePending = true;
}

void CircularBuffer::reset() noexcept
{
    position = 0;
    resizePending = false;
}

void CircularBuffer::resize()
{
    position = 0;
    resizePending = false;
}

void CircularBuffer::advance() noexcept
{
    // Testing with >= also brings the position back when length has shrunk below it.
    if (++position >= length)
        position = 0;
}

void CircularBuffer::grow(std::vector<float>& line, int n)
{
    // Only the added part is zeroed; samples already in the line stay and come out until
    // overwritten.
    if (static_cast<size_t>(n) > line.size())
        line.resize(static_cast<size_t>(n), 0.0f);
}

CircularBufferMono::CircularBufferMono(float rate, float seconds)
    : CircularBuffer(rate, seconds), line(static_cast<size_t>(length), 0.0f)
{
}

void CircularBufferMono::reset() noexcept
{
    std::fill(line.begin(), line.end(), 0.0f);
    CircularBuffer::reset();
}

void CircularBufferMono::resize()
{
    // The line must grow before the next exchange, because the position wraps at the new length
    // and would otherwise run past the end of the old line.
    grow(line, length);
    CircularBuffer::resize();
}

float CircularBufferMono::process(float x) noexcept
{
    const float out = exchange(line, position, x);
    advance();
    return out;
}

CircularBufferStereo::CircularBufferStereo(float rate, float seconds)
    : CircularBuffer(rate, seconds), left(static_cast<size_t>(length), 0.0f), right(static_cast<size_t>(length), 0.0f)
{
}

void CircularBufferStereo::reset() noexcept
{
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    CircularBuffer::reset();
}

void CircularBufferStereo::resize()
{
    grow(left, length);
    grow(right, length);
    CircularBuffer::resize();
}

void CircularBufferStereo::process(int numSamples, float* const* channels)
{
    if (resizePending)
        resize();
    for (int i = 0; i < numSamples; ++i)
    {
        channels[0][i] = exchange(left, position, channels[0][i]);
        channels[1][i] = exchange(right, position, channels[1][i]);
        advance();
    }
}
