#pragma once
// Fixed delays of a whole number of samples. A change of time or rate marks a resize that the
// owner performs before the next exchange (the stereo process does it itself); lines only grow,
// and only in resize, so sizing them in prepareToPlay keeps processing allocation-free.
//
//   line:  [ d0 d1 d2 ... d(length-1) | unused tail ]
//            ^ position: the sample in goes here, the one from `length` samples ago comes out

#include <cstddef>
#include <vector>

class CircularBuffer
{
public:
    CircularBuffer(float sampleRate, float seconds);
    virtual ~CircularBuffer() = default;

    void changeDelayTime(float seconds) noexcept;
    void changeDelaySamples(int n) noexcept;
    void changeSampleRate(float rate) noexcept;
    virtual void reset() noexcept;
    virtual void resize();

    int getLength() const noexcept { return length; }
    bool isResizePending() const noexcept { return resizePending; }

protected:
    static float exchange(std::vector<float>& line, int position, float x) noexcept
    {
        const float out = line[static_cast<size_t>(position)];
        line[static_cast<size_t>(position)] = x;
        return out;
    }
    void advance() noexcept;
    static void grow(std::vector<float>& line, int length);

    int position = 0;
    float sampleRate;
    float time;
    int length;
    bool resizePending = false;
};

class CircularBufferMono : public CircularBuffer
{
public:
    CircularBufferMono(float sampleRate, float seconds);
    void reset() noexcept override;
    void resize() override;
    /** One sample through the delay (the mono variant has no block operation). */
    float process(float x) noexcept;

    std::vector<float> line;
};

class CircularBufferStereo : public CircularBuffer
{
public:
    CircularBufferStereo(float sampleRate, float seconds);
    void reset() noexcept override;
    void resize() override;
    /** Delays channels 0 and 1 in place; a pending resize is done first. */
    void process(int numSamples, float* const* channels);

    std::vector<float> left, right;
};
