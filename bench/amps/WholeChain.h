#pragma once
// The whole guitar amp as the plug-in runs it, for the benchmark: the amp module with its
// parameter list, switched on, one head chosen with its pedal on, and both microphones, the room
// and the DI sounding (or only the first microphone, as a new instance starts).

#include "FakeHost.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "params/QOMParameterList.h"
#include <vector>

class WholeChain
{
public:
    WholeChain(double rate, int maximumBlock, int head, bool allChannels = true);

    /** Stereo, in place. */
    void process(int n, float* const* channels) noexcept { amp.process(n, channels); }
    void set(int parameterId, float value) { list.setParameter(parameterId, value); }
    /** Runs silence, as an offline render, until every fade and change-over has settled. */
    void settle(double seconds);

    /** The parameter ids of the head's knobs that move a Butterworth filter's design. */
    static std::vector<int> butterworthKnobs(int head);

private:
    double rate;
    /** Offline only while the chain settles: the measured blocks run as a live host's do. */
    zorvtest::FakeHost host { false };
    NXInstrument instrument { 4096, NXSamplePool::getInstance(), &host };
    QOMParameterList list { nullptr, &instrument, nullptr };
    NXGuitarAmpModule amp { &instrument, &list };
};
