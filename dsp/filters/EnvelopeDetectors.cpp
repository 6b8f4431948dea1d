/*
 * Derives a smoothing coefficient from a time and a rate; the setters store their input first
 * because update() reads both fields back.
 */
#include "dsp/filters/EnvelopeDetectors.h"
#include <cmath>

EnvelopeDetectorV1::EnvelopeDetectorV1(double timeMs, double rate) noexcept : sampleRate(rate), time(timeMs)
{
    update();
}

void EnvelopeDetectorV1::update() noexcept
{
    coefficient.store(1.0 - std::exp(-2200.0 / (time.load() * sampleRate.load())), std::memory_order_relaxed);
}

void EnvelopeDetectorV1::setTc(double timeMs) noexcept
{
    time.store(timeMs, std::memory_order_relaxed);
    update();
}

void EnvelopeDetectorV1::setSampleRate(double rate) noexcept
{
    sampleRate.store(rate, std::memory_order_relaxed);
    update();
}

void EnvelopeDetectorV1::setTcSamples(int n) noexcept
{
    time.store(static_cast<float>(n * 1000.0f) / sampleRate.load(), std::memory_order_relaxed);
    // The same formula as update(), since time times rate is n times 1000: n = 100 gives 1 −
    // exp(−0.022), about 0.0218.
    coefficient.store(1.0 - std::exp(-2.2 / n), std::memory_order_relaxed);
}
