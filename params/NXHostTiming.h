#pragma once

/** The host's tempo and position, filled by the processor every block; clocks point into it. */
struct NXHostTiming
{
    double tempo = 120.0;
    int denominator = 4;
    double secondsPerSample = 1.0 / 44100.0;
    double ppqPerSample = 120.0 / 60.0 / 44100.0;
    double beatsPerSecond = 2.0;
    double ppqPerMs = 120.0 / 60.0 / 1000.0;
    bool playing = false;
    double position = 0.0;
};
