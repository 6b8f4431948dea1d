/*
 * Keeps an amp's settings apart from the channel objects that use them, so that those objects can
 * be replaced at any rebuild. The setters store a value first and pass it on if channels exist;
 * rebuild replays what was stored. Table requests follow the same pattern: tablesWanted remembers
 * that prepareTables has run, so a later rebuild attaches the new channels' slots, and chosen
 * tells those slots whether the head is in use.
 */
#include "dsp/amps/NXGuitarAmpDouble.h"

using namespace MesaDouble3CH;

NXGuitarAmpDouble::NXGuitarAmpDouble(Build build) : chosen(build == Build::now)
{
    std::fill(std::begin(knobValues), std::end(knobValues), 5.0f);
    outputLevel.setCurrentAndTargetValue(juce::Decibels::decibelsToGain(outputLevelDb));
    // The inclusive bound gives seven ports a channel: settings 0 to 5 are the knobs and 6 is the
    // mode.
    for (int channel = 0; channel < 3; ++channel)
        for (int setting = 0; setting <= modeSetting; ++setting)
            port(channel, setting) = { this, channel, setting };
    // Comes last because rebuild reads the knob values filled in above.
    if (build == Build::now)
        rebuild(44100.0f);
}

NXGuitarAmpDouble::~NXGuitarAmpDouble()
{
    // The selector holds plain pointers to the channels, so it goes before they do.
    selector.reset();
    channel1.reset();
    channel2.reset();
    channel3.reset();
}

void NXGuitarAmpDouble::setSampleRate(float rate) noexcept
{
    if (!hasChannels())
        sampleRate = rate;
    else if (std::abs(rate - sampleRate) > 1.1920929e-7f)
        rebuild(rate);
}

void NXGuitarAmpDouble::prepareTables()
{
    if (!hasChannels())
        rebuild(sampleRate);
    // Attaching happens once for a given set of channels; rebuild lowers the flag when it has made
    // new ones.
    if (tablesWanted)
        return;
    tablesWanted = true;
    tableSlots.clear();
    // The cache reads or computes the tables in the order asked: the channel that plays first
    // (channels 2 and 3 share theirs), so that it leaves solving soonest.
    if (channelIndex != 0)
        channel3->core.common.attachTables(chosen, tableSlots);
    channel1->attachTables(chosen, tableSlots);
    channel2->core.common.attachTables(chosen, tableSlots);
    if (channelIndex == 0)
        channel3->core.common.attachTables(chosen, tableSlots);
}

void NXGuitarAmpDouble::choose(float) noexcept
{
    // exchange returns the previous state, so the slots are asked once, however often the
    // parameter is posted.
    if (chosen.exchange(true))
        return;
    // Slots not attached yet are asked for when they are (prepareTables).
    for (auto* slot : tableSlots)
        slot->want();
}

void NXGuitarAmpDouble::rebuild(float rate)
{
    sampleRate = rate;
    // Drops the pointers to the selector and the output level before the selector is destroyed;
    // both are added again below, in signal order.
    subProcessors.clear();
    selector.reset();
    tableSlots.clear(); // the old channels' slots go with them
    channel3 = std::make_unique<DualRectifierCh3>(rate);
    channel2 = std::make_unique<DualRectifierCh2>(rate);
    channel1 = std::make_unique<DualRectifierCh1>(rate, 0);
    selector = std::make_unique<SwitchableNodes>(
        std::vector<AmpProcessor*> { channel1.get(), channel2.get(), channel3.get() });
    selector->setSampleRate(rate);
    selector->selectNode(channelIndex);
    addSubProcessor(selector.get());
    addSubProcessor(&outputLevel);
    if (tablesWanted)
    {
        // Lowered so that prepareTables gets past its early return. It does not call rebuild
        // again, because the selector already exists here.
        tablesWanted = false;
        prepareTables();
    }
    for (int channel = 0; channel < 3; ++channel)
    {
        for (int knob = 0; knob < numKnobs; ++knob)
            knobOf(channel, static_cast<Knob>(knob)).setValue(getKnob(channel, static_cast<Knob>(knob)));
        applyMode(channel);
    }
}

SingleValueControl& NXGuitarAmpDouble::knobOf(int channel, Knob knob) noexcept
{
    // The columns follow the order of enum Knob, so a new knob needs the same position in all
    // three rows. The channels must exist: setKnob checks this first, and rebuild calls here after
    // making them.
    SingleValueControl* knobs[3][numKnobs] = {
        { &channel1->gain, &channel1->master, &channel1->bass, &channel1->middle, &channel1->treble,
          &channel1->presence },
        { &channel2->gain, &channel2->master, &channel2->bass, &channel2->mid, &channel2->treble, &channel2->presence },
        { &channel3->gain, &channel3->master, &channel3->bass, &channel3->mid, &channel3->treble, &channel3->presence },
    };
    return *knobs[channel][knob];
}

void NXGuitarAmpDouble::applyMode(int channel) noexcept
{
    if (channel == 0)
        channel1->setMode(modes[0]);
    else if (channel == 1)
        channel2->mode = static_cast<unsigned>(modes[1]);
    else
        channel3->mode = static_cast<unsigned>(modes[2]);
}

void NXGuitarAmpDouble::setKnob(int channel, Knob knob, float value) noexcept
{
    if (channel < 0 || channel > 2 || knob < 0 || knob >= numKnobs)
        return;
    // Values are grouped by knob, three channels to a group: the master (1) of channel 2 sits at 1
    // · 3 + 2 = 5, the index getKnob also uses.
    knobValues[knob * 3 + channel] = value;
    if (hasChannels())
        knobOf(channel, knob).setValue(value);
}

void NXGuitarAmpDouble::setMode(int channel, int mode) noexcept
{
    if (channel < 0 || channel > 2)
        return;
    modes[channel] = std::clamp(mode, 0, channel == 0 ? 1 : 2);
    if (hasChannels())
        applyMode(channel);
}

void NXGuitarAmpDouble::selectChannel(int channel) noexcept
{
    if (channel < 0 || channel > 2)
        return;
    channelIndex = channel;
    if (hasChannels())
        selector->selectNode(channel);
}

void NXGuitarAmpDouble::Port::set(float value) noexcept
{
    if (setting == modeSetting)
        amp->setMode(channel, static_cast<int>(value));
    else
        amp->setKnob(channel, static_cast<Knob>(setting), value);
}
