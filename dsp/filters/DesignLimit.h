#pragma once
// A corner designed at or above half the rate a filter runs at is no corner: the bilinear prewarp
// folds it back and the recursion can grow without end. Models are voiced with fixed corners
// (15 kHz, 20 kHz) that lie above half of the lower host rates (22.05, 24, 32, 38 kHz), so every
// design keeps its corner below this share of its own rate. The share leaves the cookbook and
// Butterworth shapes intact and costs nothing audible at 44.1 kHz and above.

#include <algorithm>

namespace Dsp
{
constexpr double designableShare = 0.45;

/** The frequency a filter running at sampleRate is designed at when asked for frequency. */
template <class T> constexpr T designableFrequency(T frequency, T sampleRate) noexcept
{
    return std::min(frequency, static_cast<T>(designableShare * sampleRate));
}
} // namespace Dsp
