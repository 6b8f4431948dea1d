/*
 * While the period is above 1, every eighth event turns its place in the cycle into a new pitch
 * factor; the events between write nothing.
 */
#include "music/NXAutoModWheel.h"
#include "engine/NXInstrument.h"
#include "music/NXUtility.h"
#include <algorithm>

void NXAutoModWheel::setRate(int denominator, int rate) noexcept
{
    if (denominator <= 0 || rate <= 0)
        return;
    const auto beats = static_cast<double>(static_cast<float>(denominator * rate));
    // With 4 and 8 a cycle lasts one quarter note: 480 events if they lie 1/480 apart.
    period = static_cast<int>(beats / (32.0 * baseInterval * baseMultiplier));
}

bool NXAutoModWheel::onHit()
{
    const auto n = static_cast<int>(eventIndex);
    // Loaded once, so a setRate on another thread cannot change the divisor after the check below.
    const int period = this->period;
    if (period > 1 && n % 8 == 0)
    {
        const int r = n % period;
        const int half = period / 2;
        const float t =
            std::clamp(static_cast<float>(r > half ? period - r : r) / static_cast<float>(half), 0.0f, 1.0f);
        instrument->modWheelFactor = pitchRatio(t * depth * amount);
    }
    eventIndex += 1.0;
    return false;
}

void NXAutoModWheel::turnOff()
{
    NXClock::turnOff();
    instrument->modWheelFactor = 1.0f;
}
