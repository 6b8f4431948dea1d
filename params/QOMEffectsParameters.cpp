// The effects rack's parameters: the rack switch, the compressor, the EQ, the delay and the
// reverb. Each setter of the effects only stores its value (the audio thread or the effects
// worker takes it from there), so these run safely on any thread, the audio callback included.

#include "dsp/effects/NXFxModuleV1.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"

namespace id = QOMParamId;

// The compressor, EQ and delay handlers work out the setting from an id's distance to the start of
// its run. These ids must stay contiguous and in order: one inserted in the middle would shift the
// meaning of those after it.
void QOMParameterList::registerEffectsParameters()
{
    effects[id::fxOn] = &QOMParameterList::applyEffectsSwitch;
    for (int k = id::compressorAttack; k <= id::compressorDetectorRelease; ++k)
        effects[static_cast<size_t>(k)] = &QOMParameterList::applyCompressorSetting;
    for (int k = id::eqOn; k < id::delayOn; ++k)
        effects[static_cast<size_t>(k)] = &QOMParameterList::applyEqSetting;
    for (int k = id::delayGrid; k <= id::delayLastLowCutFrequency; ++k)
        effects[static_cast<size_t>(k)] = &QOMParameterList::applyDelaySetting;
    for (int k = id::reverbOn; k <= id::reverbSend; ++k)
        effects[static_cast<size_t>(k)] = &QOMParameterList::applyReverbSetting;
}

void QOMParameterList::applyEffectsSwitch(const Change& change)
{
    if (fxModule != nullptr)
        fxModule->setMasterSwitch(change.on);
}

// A change offers its value as a switch, a whole number and a float; each case passes on the form
// its setter takes.
void QOMParameterList::applyCompressorSetting(const Change& change)
{
    if (fxModule == nullptr)
        return;
    auto& c = fxModule->compressor;
    switch (change.id - id::compressorAttack)
    {
    case 0:
        c.setAttack(change.value);
        break;
    case 1:
        c.setRelease(change.value);
        break;
    case 2:
        c.setSoftKnee(change.on);
        break;
    case 3:
        c.setThreshold(change.value);
        break;
    case 4:
        c.setRatio(change.value);
        break;
    case 5:
        c.setRmsDetection(change.on);
        break;
    case 6:
        c.setAutoGain(change.on);
        break;
    case 7:
        c.setAutoRelease(change.on);
        break;
    case 8:
        c.setMakeupGain(change.value);
        break;
    case 9:
        c.setDetectorAttack(change.value);
        break;
    // Offset 10, the detector release, where the registered run ends.
    default:
        c.setDetectorRelease(change.value);
        break;
    }
}

void QOMParameterList::applyEqSetting(const Change& change)
{
    if (fxModule == nullptr)
        return;
    auto& eq = fxModule->eq;
    // The two settings that belong to no band must leave before the offset arithmetic below.
    if (change.id == id::eqOn)
    {
        eq.setEnabled(change.on);
        return;
    }
    if (change.id == id::eqMakeupGain)
    {
        eq.setOutputGain(change.value);
        return;
    }
    // Seven runs of eight, in the order of the EQ's setting kinds except frequency (the table
    // keeps type, frequency, Q, gain, order, activated, enabled).
    static constexpr NXEQParamType kinds[] = { eqType, eqFrequency, eqQ, eqGain, eqOrder, eqActivated, eqEnabled };
    // The remainder is the band and the quotient the kind. Example: offset 19 is 2 * 8 + 3, so
    // band 3 gets kinds[2], its Q. The offset has to stay within 0 to 55, or the lookup runs past
    // the table.
    const int offset = change.id - id::eqFirstType;
    eq.setParam(offset % NXEQV1::numBands, kinds[offset / NXEQV1::numBands], change.value);
}

void QOMParameterList::applyDelaySetting(const Change& change)
{
    if (fxModule == nullptr)
        return;
    auto& d = fxModule->delay;
    if (change.id == id::delayGrid)
        return d.setGrid(change.whole);
    if (change.id == id::delaySend || change.id == id::delayReverbSend)
    {
        // While the lock is up, a change to either send is dropped, not queued, and the delay
        // keeps the level it has. The grid and the tap settings ignore the lock.
        if (d.sendLock.load())
            return;
        return change.id == id::delaySend ? d.setWetLevel(change.value) : d.setReverbSend(change.value);
    }
    // Same layout as the EQ: one run of taps for each setting. With n taps, offset 2n + 1 gives
    // tap 1 and case 2, its time.
    const int offset = change.id - id::delayFirstActivated;
    const int tap = offset % NXDelayV1::numTaps;
    switch (offset / NXDelayV1::numTaps)
    {
    case 0:
        d.setTapActivated(tap, change.on);
        break;
    case 1:
        d.setTapEnabled(tap, change.on);
        break;
    case 2:
        d.setTapTime(tap, change.whole);
        break;
    case 3:
        d.setTapFeedback(tap, change.value);
        break;
    case 4:
        d.setTapPan(tap, change.value);
        break;
    case 5:
        d.setTapVolume(tap, change.value);
        break;
    case 6:
        d.setTapHighCutEnabled(tap, change.on);
        break;
    case 7:
        d.setTapLowCutEnabled(tap, change.on);
        break;
    case 8:
        d.setTapHighCutFrequency(tap, change.value);
        break;
    // The tenth run, the low cut frequencies; registration stops at its last tap, so no larger
    // offset arrives.
    default:
        d.setTapLowCutFrequency(tap, change.value);
        break;
    }
}

void QOMParameterList::applyReverbSetting(const Change& change)
{
    if (fxModule == nullptr)
        return;
    auto& r = fxModule->reverb;
    // Matches named ids, not offsets, so the order inside the reverb's run does not matter here,
    // only that each id lies between reverbOn and reverbSend and so gets registered.
    switch (change.id)
    {
    case id::reverbOn:
        r.setReverbOn(change.on);
        break;
    case id::reverbBassOn:
        r.setLowShelfOn(change.on);
        break;
    case id::reverbTrebleOn:
        r.setHighShelfOn(change.on);
        break;
    case id::reverbType:
        r.setIRType(change.whole);
        break;
    case id::reverbSize:
        r.setReverbSize(change.whole);
        break;
    case id::reverbPreDelay:
        r.setPreDelay(change.whole);
        break;
    case id::reverbBassGain:
        r.setLowShelfGain(change.value);
        break;
    case id::reverbTrebleGain:
        r.setHighShelfGain(change.value);
        break;
    case id::reverbVolume:
        r.setVolumeGain(change.value);
        break;
    // Meant for reverbSend: an id added to the run without a case of its own would set the send
    // level.
    default:
        r.setSend(change.value);
        break;
    }
}
