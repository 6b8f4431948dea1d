/*
 * Runs three channels behind a crossfading selector and one fixed output gain. A change arrives
 * through setParam, which splits its index into a channel and a control. ChannelIndex alone goes
 * to the selector instead.
 */
#include "dsp/amps/NXGuitarAmpTriple.h"

using namespace GAMP_MESATRIPLE;

namespace
{
// Has to equal the length of each channel's run in ParamIndex.
constexpr int paramsPerChannel = 7;

/** Truncated toward zero, huge values kept in int range. */
int whole(float value) noexcept
{
    // Limited first, because casting a float beyond int's range is undefined.
    return static_cast<int>(juce::jlimit(-1.0e6f, 1.0e6f, value));
}
} // namespace

NXGuitarAmpTriple::NXGuitarAmpTriple()
    : channelSelector(std::make_unique<SwitchableNodes>(std::vector<AmpProcessor*> { &channel1, &channel2, &channel3 }))
{
    // setChannel ignores the current index, so the starting channel has to be selected here.
    channelSelector->selectNode(channelIndex);
    addSubProcessor(channelSelector.get());
    outputLevel.setCurrentAndTargetValue(juce::Decibels::decibelsToGain(outputLevelDb));
    addSubProcessor(&outputLevel);
    for (int i = 0; i < numParams; ++i)
        ports[static_cast<size_t>(i)] = { this, static_cast<ParamIndex>(i) };
}

TrebleChannel& NXGuitarAmpTriple::channel(int c) noexcept
{
    TrebleChannel* channels[] = { &channel1, &channel2, &channel3 };
    return *channels[juce::jlimit(0, 2, c)];
}

void NXGuitarAmpTriple::setChannel(float value) noexcept
{
    const int c = juce::jlimit(0, 2, whole(value));
    if (c == channelIndex)
        return;
    channelIndex = c;
    channelSelector->selectNode(c);
}

void NXGuitarAmpTriple::setParam(ParamIndex index, float value) noexcept
{
    // A NaN compares false with both limits, so it would pass through them and reach the int cast.
    if (index < ChannelIndex || index >= numParams || std::isnan(value))
        return;
    if (index == ChannelIndex)
    {
        setChannel(value);
        return;
    }
    // Each channel's run of indices: mode, presence, master, gain, bass, middle, treble.
    auto& ch = channel((index - Ch1Mode) / paramsPerChannel);
    // Ch3Gain is 18: 17 / 7 picks channel 2 and 17 % 7 picks case 3.
    switch ((index - Ch1Mode) % paramsPerChannel)
    {
    case 0:
        ch.setMode(whole(value));
        break;
    case 1:
        ch.setKnob(Knob::presence, value);
        break;
    case 2:
        ch.setMaster(value);
        break;
    case 3:
        ch.setKnob(Knob::gain, value);
        break;
    case 4:
        ch.setKnob(Knob::bass, value);
        break;
    case 5:
        ch.setKnob(Knob::middle, value);
        break;
    default:
        ch.setKnob(Knob::treble, value);
        break;
    }
}
