#include "music/NXAutoModWheel.h"
#include "engine/NXInstrument.h"
#include "music/NXUtility.h"
#include <algorithm>

bool NXAutoModWheel::onHit()
{
    const auto n = static_cast<int>(eventIndex);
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
