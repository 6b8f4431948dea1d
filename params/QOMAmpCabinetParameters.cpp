// The amp module's parameters: on/off (the whole chain against the dry signal, 0.4 s crossfade),
// cabinet and microphones, and per output channel pan, gain, polarity, delay, solo and mute. Every change that writes a
// ramp, a fade or a selection is posted to the module's queue and lands on the audio thread at its next frame.

#include "dsp/stage/NXGuitarAmpModule.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"

namespace id = QOMParamId;

namespace
{
constexpr int numChannels = 4; // Mic1, Mic2, Room, DI

MixableChannel& channelOf(NXAmpModule& m, int k)
{
    MixableChannel* channels[numChannels] = { &m.micChannel1_, &m.micChannel2_, &m.roomChannel_, &m.diChannel_ };
    return *channels[k];
}

MixableChannelInversion& inversionOf(NXAmpModule& m, int k)
{
    MixableChannelInversion* channels[numChannels] = { &m.micChannel1_, &m.micChannel2_, &m.roomChannel_,
                                                       &m.diChannel_ };
    return *channels[k];
}

// Takes the distance from firstChannelPan. Entry 3 is null because the DI channel has no panner
// here, so k must never be 3; registerAmpEffects binds applyChannelPan only to offsets 0 to 2 and
// to ampPan. That last id has to lie four after firstChannelPan to reach the module's own panner.
Panning& pannerOf(NXAmpModule& m, int k)
{
    Panning* panners[] = { &m.micChannel1_, &m.micChannel2_, &m.roomChannel_, nullptr, &m };
    return *panners[k];
}
} // namespace

void QOMParameterList::registerAmpEffects()
{
    effects[id::ampEnabled] = &QOMParameterList::applyAmpEnabled;
    for (int k = 0; k < 3; ++k)
        effects[static_cast<size_t>(id::cabinetMic1Index + k)] = &QOMParameterList::applyCabinetSelection;
    for (int k = 0; k < 3; ++k)
        effects[static_cast<size_t>(id::firstChannelPan + k)] = &QOMParameterList::applyChannelPan;
    effects[id::ampPan] = &QOMParameterList::applyChannelPan;
    effects[id::diDelay] = &QOMParameterList::applyDIDelay;
    // One step past the four channels: offset 4 is the gain of the amp module itself.
    for (int k = 0; k <= numChannels; ++k)
        effects[static_cast<size_t>(id::firstChannelGain + k)] = &QOMParameterList::applyChannelGain;
    for (int k = 0; k < numChannels; ++k)
        effects[static_cast<size_t>(id::firstChannelInverted + k)] = &QOMParameterList::applyChannelInversion;
    for (int k = 0; k <= numChannels; ++k)
    {
        effects[static_cast<size_t>(id::firstChannelSolo + k)] = &QOMParameterList::applyChannelSolo;
        effects[static_cast<size_t>(id::firstChannelMute + k)] = &QOMParameterList::applyChannelMute;
    }
}

void QOMParameterList::applyAmpEnabled(const Change& change)
{
    if (ampModule != nullptr)
        ampModule->post<&SwitchableAmpProcessor::setEnabled>(*ampModule, change.on ? 1.0f : 0.0f);
}

// A cabinet choice goes to both close microphones, so the two stay on the same cabinet, while a
// microphone choice goes to one. Any id other than the cabinet type and the first microphone is
// taken as the second.
void QOMParameterList::applyCabinetSelection(const Change& change)
{
    if (ampModule == nullptr)
        return;
    const auto n = static_cast<float>(change.whole);
    if (change.id == id::cabinetTypeIndex)
    {
        ampModule->post<&NXMicCab::selectCabinet>(ampModule->micChannel1_, n);
        ampModule->post<&NXMicCab::selectCabinet>(ampModule->micChannel2_, n);
        return;
    }
    auto& mic = change.id == id::cabinetMic1Index ? ampModule->micChannel1_ : ampModule->micChannel2_;
    ampModule->post<&NXMicCab::selectMicrophone>(mic, n);
}

void QOMParameterList::applyChannelPan(const Change& change)
{
    if (ampModule != nullptr)
        ampModule->post<&Panning::setPan>(pannerOf(*ampModule, change.id - id::firstChannelPan), change.value);
}

void QOMParameterList::applyDIDelay(const Change& change)
{
    if (ampModule != nullptr)
        ampModule->post<&NXDI::setDelay>(ampModule->diChannel_, change.value);
}

void QOMParameterList::applyChannelGain(const Change& change)
{
    if (ampModule == nullptr)
        return;
    const int k = change.id - id::firstChannelGain;
    // Channel and module are unrelated operands for the conditional, so both are cast to the gain
    // base they share. Offset 2 gives the room channel, offset 4 the module.
    MixableChannelGain& gain = k < numChannels ? static_cast<MixableChannelGain&>(channelOf(*ampModule, k))
                                               : static_cast<MixableChannelGain&>(*ampModule);
    ampModule->post<&MixableChannelGain::adjustVolume>(gain, change.value);
}

void QOMParameterList::applyChannelInversion(const Change& change)
{
    if (ampModule != nullptr)
        ampModule->post<&MixableChannelInversion::setInverted>(
            inversionOf(*ampModule, change.id - id::firstChannelInverted), change.on ? 1.0f : 0.0f);
}

// Writes the parameter object directly, not through setParameter, so the solo and mute handlers
// can set each other's switches. Nothing is posted to the amp here: callers finish with
// updateAmpChannelStatus.
void QOMParameterList::storeFlag(int flagId, bool on)
{
    NXParam& param = *params[static_cast<size_t>(flagId)];
    const float v = on ? 1.0f : -1.0f;
    // Has to be read before the new value is stored. Flagging an unchanged switch would make
    // takeEcho drop the user's next real press of it.
    const bool changed = isOn(flagId) != on;
    param.storeValue(v);
    param.transParamFromUi(v);
    // A switch the user did not press changed with this one: the page's switch follows on its refresh.
    if (changed)
        markEcho(flagId);
}

void QOMParameterList::applyChannelSolo(const Change& change)
{
    // While a state is being applied the saved switches stand as they are; the return also skips
    // updateAmpChannelStatus, so no channel is switched from a half-applied set.
    if (firstPreparation == 0 || loading.load())
        return;
    if (change.id == id::soloAll)
    {
        for (int k = 0; k < numChannels; ++k)
        {
            storeFlag(id::firstChannelSolo + k, change.on);
            storeFlag(id::firstChannelMute + k, false);
            // Forgetting the user's mutes keeps a later release of a single solo from bringing
            // them back.
            rememberedMutes[static_cast<size_t>(k)] = false;
        }
        storeFlag(id::muteAll, false);
    }
    else
    {
        // The scan includes the switch that has just changed, so its new value must already be
        // stored when this runs.
        bool anySolo = false;
        for (int k = 0; k < numChannels; ++k)
            anySolo = anySolo || isOn(id::firstChannelSolo + k);
        // While a solo is on, each mute is the opposite of its channel's solo; with the last solo
        // gone, the user's own mutes return. Example: Mic2 is muted, then Mic1 is soloed, which
        // mutes Mic2, Room and DI. Releasing Mic1 leaves only Mic2 muted, because storeFlag does
        // not touch rememberedMutes.
        for (int k = 0; k < numChannels; ++k)
            storeFlag(id::firstChannelMute + k,
                      anySolo ? !isOn(id::firstChannelSolo + k) : rememberedMutes[static_cast<size_t>(k)]);
    }
    updateAmpChannelStatus();
}

void QOMParameterList::applyChannelMute(const Change& change)
{
    const int k = change.id - id::firstChannelMute;
    // Stands above the guard so that mutes set during a restore are remembered too. The range
    // check keeps the mute-all id, which has no entry of its own, out of the array.
    if (k < numChannels)
        rememberedMutes[static_cast<size_t>(k)] = change.on;
    if (firstPreparation == 0 || loading.load())
        return;
    if (change.id == id::muteAll)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            // A solo left on would keep its channel sounding, since solo outranks mute in
            // updateAmpChannelStatus.
            storeFlag(id::firstChannelSolo + c, false);
            storeFlag(id::firstChannelMute + c, change.on);
            rememberedMutes[static_cast<size_t>(c)] = change.on;
        }
        storeFlag(id::soloAll, false);
    }
    else
    {
        bool anySolo = false;
        for (int c = 0; c < numChannels; ++c)
            anySolo = anySolo || isOn(id::firstChannelSolo + c);
        // With a solo active, the mute switches edit the solo set. Example: Mic1 is soloed and the
        // others are muted; unmuting Room turns its solo on, so Mic1 and Room are both soloed.
        // With no solo active, a mute affects its own channel alone.
        if (anySolo)
            for (int c = 0; c < numChannels; ++c)
                storeFlag(id::firstChannelSolo + c, !isOn(id::firstChannelMute + c));
    }
    updateAmpChannelStatus();
}

// A channel sounds if it is soloed or not muted. All four are posted each time, because one press
// can change the switches of the others.
void QOMParameterList::updateAmpChannelStatus()
{
    if (ampModule == nullptr)
        return;
    for (int k = 0; k < numChannels; ++k)
    {
        const bool on = isOn(id::firstChannelSolo + k) || !isOn(id::firstChannelMute + k);
        ampModule->post<&MixableChannel::setOn>(channelOf(*ampModule, k), on ? 1.0f : 0.0f);
    }
}
