#pragma once
// One NaN or infinity reaching a recursive filter stays in its state for good: every later sample
// of that filter is non-finite and the head falls silent. The audio thread screens blocks with
// these before and after the amp chain (and once more before the host gets the block).
//
// The check is a single pass that vectorises (x - x is 0 for a finite x and NaN otherwise); the
// repair runs only when the check fails.

#include <cmath>

namespace NonFinite
{
/** True when every sample of x[0 .. n) is finite. */
inline bool allFinite(const float* x, int n) noexcept
{
    float acc = 0.0f;
    for (int i = 0; i < n; ++i)
        acc += x[i] - x[i];
    return acc == 0.0f;
}

/** Replaces every non-finite sample by silence; returns whether any was found. Audio thread. */
inline bool scrub(float* x, int n) noexcept
{
    if (allFinite(x, n))
        return false;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            x[i] = 0.0f;
    return true;
}

/** scrub on the first numChannels channels (one or two, or all a host passes). */
inline bool scrub(float* const* channels, int numChannels, int n) noexcept
{
    bool found = false;
    for (int c = 0; c < numChannels; ++c)
        found = scrub(channels[c], n) || found;
    return found;
}
} // namespace NonFinite
