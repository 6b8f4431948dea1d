// The channel and mode parameters of the two channel amps (Metal Treble, Mesa Double), the Metal
// Treble's knobs, and the channel logic that gives each channel and mode its own pre-overdrive.
// Knob, channel and mode changes are posted to the amp module's queue and reach the model on the
// audio thread at its next frame.

#include "dsp/amps/NXGuitarAmpTriple.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "params/QOMParameterList.h"

namespace id = QOMParamId;
using P = NXGuitarAmpTriple::ParamIndex;

namespace
{
constexpr int metalTrebleType = 4;
constexpr int mesaDoubleType = 5;
constexpr int lastTripleId = id::tripleCh1Mode;

/** The model's parameter for each id from 237 on (the ids group knobs by kind, not by channel). */
constexpr P tripleIndexOf[] = { P::ChannelIndex, P::Ch3Presence, P::Ch3Master,   P::Ch3Gain,   P::Ch2Presence,
                                P::Ch2Master,    P::Ch2Gain,     P::Ch1Presence, P::Ch1Master, P::Ch1Gain,
                                P::Ch3Bass,      P::Ch3Mid,      P::Ch3Treble,   P::Ch2Bass,   P::Ch2Mid,
                                P::Ch2Treble,    P::Ch1Bass,     P::Ch1Mid,      P::Ch1Treble, P::Ch3Mode,
                                P::Ch2Mode,      P::Ch1Mode };
static_assert(std::size(tripleIndexOf) == lastTripleId - id::tripleChannelIndex + 1);

using Preset = QOMParameterList::PedalPreset;

/** Channel 1: Pushed gets the 808, Clean none. Channels 2 and 3: Modern the HM2, Vintage the 808, Raw none. */
Preset presetOf(int channel, int mode)
{
    if (channel == 0)
        return mode == 0 ? Preset::ts808 : Preset::none;
    if (mode == 0)
        return Preset::hm2;
    return mode == 1 ? Preset::ts808 : Preset::none;
}

bool isChannelOrMode(int parameterId, int channelId, int channel1ModeId)
{
    return parameterId == channelId || (parameterId >= channel1ModeId - 2 && parameterId <= channel1ModeId);
}
} // namespace

void QOMParameterList::registerAmpChannelEffects()
{
    for (int k = id::tripleChannelIndex; k <= lastTripleId; ++k)
        effects[static_cast<size_t>(k)] = &QOMParameterList::applyTripleParameter;
    effects[id::doubleChannelIndex] = &QOMParameterList::applyDoubleChannelParameter;
    for (int k = id::doubleCh3Mode; k <= id::doubleCh1Mode; ++k)
        effects[static_cast<size_t>(k)] = &QOMParameterList::applyDoubleChannelParameter;
}

void QOMParameterList::applyTripleParameter(const Change& change)
{
    if (ampModule != nullptr)
        ampModule->post<&NXGuitarAmpTriple::Port::set>(
            ampModule->ampTriple_.port(tripleIndexOf[change.id - id::tripleChannelIndex]), change.value);
    // A restored state or preset carries the pedal switches and knobs the channel logic chose.
    if (!loading.load() && isChannelOrMode(change.id, id::tripleChannelIndex, id::tripleCh1Mode) &&
        static_cast<int>(getParameter(id::ampTypeIndex)) == metalTrebleType)
        tripleChannelChanged();
}

void QOMParameterList::applyDoubleChannelParameter(const Change& change)
{
    if (ampModule != nullptr)
    {
        auto& amp = ampModule->ampDouble_;
        if (change.id == id::doubleChannelIndex)
            ampModule->post<&NXGuitarAmpDouble::selectChannel>(amp, static_cast<float>(change.whole));
        else // the mode ids run channel 3, 2, 1
            ampModule->post<&NXGuitarAmpDouble::Port::set>(
                amp.port(id::doubleCh1Mode - change.id, NXGuitarAmpDouble::modeSetting),
                static_cast<float>(change.whole));
    }
    if (!loading.load() && static_cast<int>(getParameter(id::ampTypeIndex)) == mesaDoubleType)
        doubleChannelChanged();
}

void QOMParameterList::tripleChannelChanged()
{
    applyChannelPreOverdrive(metalTrebleType, id::tripleChannelIndex, id::tripleCh1Mode);
}

void QOMParameterList::doubleChannelChanged()
{
    applyChannelPreOverdrive(mesaDoubleType, id::doubleChannelIndex, id::doubleCh1Mode);
}

void QOMParameterList::applyChannelPreOverdrive(int amp, int channelId, int channel1ModeId)
{
    const int channel = static_cast<int>(getParameter(channelId));
    if (channel < 0 || channel > 2)
        return;
    // The mode ids run downwards: channel 1's, then channel 2's, then channel 3's.
    applyPedalPreset(amp, presetOf(channel, static_cast<int>(getParameter(channel1ModeId - channel))));
}
