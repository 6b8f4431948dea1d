#pragma once
// Small nodes that make a tree's behaviour visible: a node that writes a constant (so a switch's
// timeline reads straight off the output) and counts its resets, and a node that records the
// chunk sizes it is given.

#include "dsp/framework/AmpProcessor.h"
#include <vector>

class ConstantNode : public AmpProcessor
{
public:
    explicit ConstantNode(float v) : value(v) {}
    void process(int n, float* x) noexcept override { std::fill(x, x + n, value); }
    void process(int n, float* const* x) noexcept override
    {
        process(n, x[0]);
        process(n, x[1]);
    }
    void reset() noexcept override { ++resets; }

    float value;
    int resets = 0;
};

class ChunkRecorder : public AmpProcessor
{
public:
    void process(int n, float*) noexcept override { chunks.push_back(n); }
    void process(int n, float* const*) noexcept override { chunks.push_back(n); }
    void setSampleRate(float rate) noexcept override { rates.push_back(rate); }
    void reset() noexcept override { ++resets; }

    std::vector<int> chunks; // the recorder is prepared with room: see the tests
    std::vector<float> rates;
    int resets = 0;
};

constexpr double testRates[] = { 44100.0, 48000.0 };
