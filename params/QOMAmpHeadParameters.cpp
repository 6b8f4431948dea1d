// The amp model choice and the knobs and switches of the heads. Every change reaches the head
// through the amp module's queue, on the audio thread at its next frame; a model choice starts the
// selector's crossfade there, and the chosen amp's pre-overdrive follows at once.

#include "dsp/stage/NXGuitarAmpModule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"

namespace id = QOMParamId;

namespace
{
constexpr int numAmps = 6;
constexpr int metalTrebleType = 4;
constexpr int mesaDoubleType = 5;

using KnobOf = SingleValueControl& (*)(NXGuitarAmpModule&);
struct HeadKnob
{
    int parameterId;
    KnobOf knob;
};

// The knobs whose value goes to the control as it is.
const HeadKnob headKnobs[] = {
    { id::tweedTone, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.amp57D_.tone; } },
    { id::tweedGain, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.amp57D_.volume; } },
    { id::tweedMaster, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.amp57D_.master; } },
    { id::twangVolume, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampTwinReverb_.volume; } },
    { id::twangTreble, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampTwinReverb_.treble; } },
    { id::twangMid, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampTwinReverb_.middle; } },
    { id::twangBass, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampTwinReverb_.bass; } },
    { id::twangMaster, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampTwinReverb_.master; } },
    { id::jazzVolume, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJC120_.volume; } },
    { id::jazzTreble, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJC120_.treble; } },
    { id::jazzMid, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJC120_.middle; } },
    { id::jazzBass, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJC120_.bass; } },
    { id::jazzMaster, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJC120_.master; } },
    { id::lead800Presence, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJCM800_.presence; } },
    { id::lead800Bass, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJCM800_.bass; } },
    { id::lead800Mid, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJCM800_.middle; } },
    { id::lead800Treble, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJCM800_.treble; } },
    { id::lead800Master, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJCM800_.master; } },
    { id::lead800Preamp, [](NXGuitarAmpModule& m) -> SingleValueControl& { return m.ampJCM800_.volume; } },
};

/** The Mesa Double's knob ids run presence, master, gain of channels 3, 2, 1, then bass, middle,
    treble of channels 3, 2, 1. */
NXGuitarAmpDouble::Port& doubleKnobPort(NXGuitarAmpDouble& amp, int parameterId)
{
    using K = NXGuitarAmpDouble::Knob;
    constexpr K firstRow[] = { K::presenceKnob, K::masterKnob, K::gainKnob };
    constexpr K secondRow[] = { K::bassKnob, K::middleKnob, K::trebleKnob };
    const int k = parameterId - id::doubleFirstKnob;
    const int channel = 2 - (k % 9) / 3;
    return amp.port(channel, k < 9 ? firstRow[k % 3] : secondRow[k % 3]);
}
} // namespace

void QOMParameterList::registerAmpHeadEffects()
{
    effects[id::ampTypeIndex] = &QOMParameterList::applyAmpType;
    for (const auto& knob : headKnobs)
        effects[static_cast<size_t>(knob.parameterId)] = &QOMParameterList::applyHeadKnob;
    for (int s : { id::twangBright, id::jazzBright, id::jazzDistortion, id::jazzSpeed, id::jazzDepth, id::jazzChorus })
        effects[static_cast<size_t>(s)] = &QOMParameterList::applyJazzOrTwangSetting;
    for (int k = id::doubleFirstKnob; k <= id::doubleLastKnob; ++k)
        effects[static_cast<size_t>(k)] = &QOMParameterList::applyDoubleKnob;
}

void QOMParameterList::applyAmpType(const Change& change)
{
    if (ampModule != nullptr && change.whole != ampModule->ampTypeIndex_)
    {
        ampModule->ampTypeIndex_ = std::clamp(change.whole, 0, numAmps - 1);
        // The Mesa Double asks for its tables before it is heard: chosen first, then faded in.
        if (ampModule->ampTypeIndex_ == mesaDoubleType)
            ampModule->post<&NXGuitarAmpDouble::choose>(ampModule->ampDouble_, 1.0f);
        ampModule->post<&SwitchableNodes::selectNode>(ampModule->ampSelector_,
                                                      static_cast<float>(ampModule->ampTypeIndex_));
    }
    // Choosing the amp that plays again re-applies its pre-overdrive. In a restored state the rows
    // after this one (channels, modes, pedal switches and types) then refine what it chose.
    applyAmpPedalAssignment(change);
    if (change.whole == metalTrebleType)
        tripleChannelChanged();
    else if (change.whole == mesaDoubleType)
        doubleChannelChanged();
}

void QOMParameterList::applyHeadKnob(const Change& change)
{
    if (ampModule == nullptr)
        return;
    for (const auto& knob : headKnobs)
        if (knob.parameterId == change.id)
            ampModule->post<&SingleValueControl::setValue>(knob.knob(*ampModule), change.value);
}

void QOMParameterList::applyJazzOrTwangSetting(const Change& change)
{
    if (ampModule == nullptr)
        return;
    auto& jazz = ampModule->ampJC120_;
    const float on = change.on ? 1.0f : 0.0f;
    switch (change.id)
    {
    case id::twangBright:
        ampModule->post<&NXGuitarAmpTwinReverb::setBright>(ampModule->ampTwinReverb_, on);
        break;
    case id::jazzBright:
        ampModule->post<&GAMP_JC120::FundamentalEQ::setBright>(jazz.fundamentalEQ, on);
        break;
    case id::jazzDistortion:
        ampModule->post<&NXGuitarAmpJC120::setDistortion>(jazz, change.value);
        break;
    case id::jazzSpeed:
        ampModule->post<&NXChorus::setModFrequency>(jazz.chorus, NXChorus::speedForKnob(change.value));
        break;
    case id::jazzDepth:
        ampModule->post<&NXChorus::setModDepth>(jazz.chorus, NXChorus::depthForKnob(change.value));
        break;
    default: // the chorus switch: on from 1
        ampModule->post<&SwitchableAmpProcessor::setEnabled>(jazz.chorusSwitch, change.whole >= 1 ? 1.0f : 0.0f);
        break;
    }
}

void QOMParameterList::applyDoubleKnob(const Change& change)
{
    if (ampModule != nullptr)
        ampModule->post<&NXGuitarAmpDouble::Port::set>(doubleKnobPort(ampModule->ampDouble_, change.id), change.value);
}
