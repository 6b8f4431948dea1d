#pragma once
// What the host tests read of a render.

#include "tools/zorv-render/RenderResult.h"
#include <algorithm>
#include <vector>

namespace zorvtest
{
/** Both channels' mean, from `from` seconds for `seconds` (less where the render ends first). */
inline std::vector<float> monoOf(const RenderResult& result, double rate, double from, double seconds)
{
    const int start = static_cast<int>(from * rate);
    const int n = std::min(static_cast<int>(seconds * rate), result.audio.getNumSamples() - start);
    std::vector<float> mono(static_cast<size_t>(std::max(n, 0)));
    for (size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < result.audio.getNumChannels(); ++c)
            mono[i] += 0.5f * result.audio.getSample(c, start + static_cast<int>(i));
    return mono;
}
} // namespace zorvtest
