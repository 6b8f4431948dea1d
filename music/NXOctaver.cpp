/*
 * Moves the glide by one step per clock event and writes the resulting pitch factor straight into
 * the instrument.
 */
#include "music/NXOctaver.h"
#include "engine/NXInstrument.h"
#include "music/NXUtility.h"
#include <algorithm>

bool NXOctaver::onHit()
{
    bool finished = false;
    if (rising)
    {
        if (shift < 12.0)
        {
            shift += rate;
            instrument->octaverFactor = pitchRatio(static_cast<float>(shift));
        }
    }
    else if (shift > 0.0)
    {
        // The way down ignores rate: at 0.01 semitones per event, a full octave takes about 1200
        // events.
        shift -= 0.01;
        finished = shift < 0.0;
        shift = std::max(shift, 0.0);
        instrument->octaverFactor = pitchRatio(static_cast<float>(shift));
    }
    eventIndex += 1.0;
    return finished;
}

void NXOctaver::turnOff()
{
    NXClock::turnOff();
    rising = false;
    shift = 0.0;
    instrument->octaverFactor = 1.0f;
}
