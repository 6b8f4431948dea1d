/*
 * Builds fade curves and shares them by key: rising and falling combine length, type and
 * direction, and obtain asks one process-wide table for that key, with build as the way to make
 * the values.
 */
#include "dsp/framework/FadeCurve.h"
#include "dsp/framework/SharedTable.h"
#include <cmath>
#include <tuple>

bool FadeCurve::Key::operator<(const Key& other) const noexcept
{
    // Compares every field that build reads, so curves that differ in any of them keep distinct
    // keys.
    return std::tie(length, type, rises) < std::tie(other.length, other.type, other.rises);
}

FadeCurve FadeCurve::rising(int length, FadeType type)
{
    return obtain({ length, type, true });
}

FadeCurve FadeCurve::falling(int length, FadeType type)
{
    return obtain({ length, type, false });
}

FadeCurve FadeCurve::obtain(const Key& key)
{
    static SharedTable<Key, std::vector<float>> table;
    FadeCurve curve;
    curve.values = table.obtain(key, [&key] { return build(key); });
    return curve;
}

std::unique_ptr<std::vector<float>> FadeCurve::build(const Key& key)
{
    const int length = key.length;
    auto curve = std::make_unique<std::vector<float>>(static_cast<size_t>(length));
    // The samples span length - 1 steps, so a linear curve of 5 runs 0, 0.25, 0.5, 0.75, 1. A
    // length of 1 would divide by zero.
    const float last = static_cast<float>(length - 1);
    const float step = key.rises ? 180.0f / last : -180.0f / last;
    float level = key.rises ? -180.0f : 0.0f;
    for (int i = 0; i < length; ++i)
    {
        const int linearStep = key.rises ? i : length - 1 - i;
        (*curve)[static_cast<size_t>(i)] = key.type == linearFade ? static_cast<float>(linearStep) / last
                                                                  : std::pow(10.0f, static_cast<float>(level * 0.05));
        // The level moves in decibels: a rising curve of 4 passes -180, -120, -60 and 0 dB, so it
        // starts at 1e-9 and not at exactly 0.
        level += step;
    }
    return curve;
}
