/*
 * Turns control messages into voice starts and releases. A note-on passes from configVoices to
 * noteOnHelper, which narrows it from group to zone to sample before it takes a voice; the main
 * voice's sample then steers the choice for its companions. Releases search activeVoices for the
 * kind and layer a voice was started with. The voices and the list's capacity come from
 * initVoices, which has to run before the first message.
 */
#include "engine/NXAudioModule.h"
#include "base/LocalAppInfo.h"
#include "engine/NXConfigurator.h"
#include "engine/NXDSHelper.h"
#include "engine/NXDSVoice.h"
#include "engine/NXInstrument.h"
#include "engine/NXMemoryVoice.h"
#include "engine/NXSamplePool.h"
#include "music/NXUtility.h"
#include <algorithm>
#include <charconv>
#include <mutex>

namespace
{
/** Whether a database is the set base (layer 0) or its extra layer: base + "Com" + layer. Compared
    piece by piece, so that the audio thread builds no string. */
bool isLayerDBName(const std::string& name, const std::string& base, int layer) noexcept
{
    // With base "Set", layer 0 accepts "Set" alone and layer 2 accepts "SetCom2". A name shorter
    // than the base fails here; without this test, a later compare starting past the name's end
    // would throw inside a noexcept function.
    if (name.compare(0, base.size(), base) != 0)
        return false;
    if (layer == 0)
        return name.size() == base.size();
    constexpr char layerTag[] = "Com";
    constexpr size_t tagLength = sizeof(layerTag) - 1;
    if (name.compare(base.size(), tagLength, layerTag) != 0)
        return false;
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof(digits), layer).ptr;
    // Comparing the whole rest of the name keeps "SetCom12" from passing as layer 1.
    return name.compare(base.size() + tagLength, std::string::npos, digits, static_cast<size_t>(end - digits)) == 0;
}

bool setsLastSample(int group)
{
    return (group >= 13 && group <= 18) || (group >= 25 && group <= 30) || (group >= 83 && group <= 88);
}
} // namespace

NXAudioModule::NXAudioModule(NXInstrument& owner, NXSamplePool* samplePool)
    : instrument(owner), pool(samplePool), commonDBName(LocalAppInfo::getInstance().getCommonDBName())
{
}

NXAudioModule::~NXAudioModule()
{
    stopAllVoices();
}

void NXAudioModule::initVoices(bool streaming)
{
    // Streaming voices are built on a reference to the shared block, so the voices go before the
    // block does.
    voices.clear();
    streamBuffers.reset();
    if (streaming)
        streamBuffers = std::make_unique<NXSampleMemory>(maxVoices * NXDSVoice::bufferFloats(instrument));
    for (int i = 0; i < maxVoices; ++i)
        if (streaming)
            voices.push_back(std::make_unique<NXDSVoice>(instrument, this, *streamBuffers));
        else
            voices.push_back(std::make_unique<NXMemoryVoice>(instrument, this));
    // The old entries point to voices destroyed above. With room for maxVoices and no voice listed
    // twice, a later push_back on the audio thread does not allocate.
    activeVoices.clear();
    activeVoices.reserve(maxVoices);
}

void NXAudioModule::reInitVoices()
{
    // The disk-streaming thread walks every instrument's voices: none may go while it does.
    std::lock_guard<NXRecursiveMutex> guard(NXDSHelper::dsThreadLock_);
    // The active list must be emptied before the voices it points to are destroyed; the
    // configurator then resets while no voice exists.
    stopAllVoices();
    voices.clear();
    if (instrument.configurator != nullptr)
        instrument.configurator->configuratorInitOrReset();
    initVoices(instrument.streaming);
}

void NXAudioModule::stopAllVoices() noexcept
{
    for (auto& voice : voices)
        if (voice->isActive())
        {
            voice->clearParked();
            voice->reset();
        }
    activeVoices.clear();
}

void NXAudioModule::onVoiceReset(NXVoice* voice)
{
    if (instrument.configurator != nullptr)
        instrument.configurator->onVoiceReset(voice);
}

int NXAudioModule::doublingIndex() const noexcept
{
    return instrument.configurator != nullptr ? instrument.configurator->getDoublingComplementIndex() : 0;
}

// With doubling there is one companion, (1, doublingIndex()), on the main voice's own layer;
// otherwise extraLayers = 2 gives (0, 1) and (0, 2). Starts and releases walk the same pairs,
// which is how a release finds the voices its note-on made.
template <typename Action> void NXAudioModule::forEachCompanion(Action action) noexcept
{
    if (instrument.doubling)
        action(1, doublingIndex());
    else
        for (int k = 1; k <= instrument.extraLayers; ++k)
            action(0, k);
}

NXSample* NXAudioModule::configVoices(NXCtrlMsg& msg) noexcept
{
    const int mainLayer = instrument.doubling ? doublingIndex() : 0;
    switch (msg.type)
    {
    case NXCtrlMsg::NoteOn:
    {
        // Without a main sample no companion starts. The message's data goes by reference, so what
        // the configurator changes in it for the main voice reaches the companions too.
        NXSample* mainSample = noteOnHelper(msg.ext, 0, mainLayer, nullptr);
        if (mainSample != nullptr)
            forEachCompanion([&](int kind, int layer) { noteOnHelper(msg.ext, kind, layer, mainSample); });
        return mainSample;
    }
    case NXCtrlMsg::NoteOff:
    case NXCtrlMsg::Hold:
        noteOffOrHold(msg, 0, mainLayer);
        forEachCompanion([&](int kind, int layer) { noteOffOrHold(msg, kind, layer); });
        break;
    case NXCtrlMsg::CutNoteOff:
        noteOffHelper(msg, 0, mainLayer);
        forEachCompanion([&](int kind, int layer) { noteOffHelper(msg, kind, layer); });
        break;
    case NXCtrlMsg::ReleaseAll:
        for (NXVoice* voice : activeVoices)
            if (voice->isActive() && !voice->isReleasing())
                release(voice);
        break;
    case NXCtrlMsg::FastReleaseAll:
        for (NXVoice* voice : activeVoices)
            if (voice->isActive() && voice->isCuttable())
                fastRelease(voice);
        break;
    default:
        break;
    }
    return nullptr;
}

void NXAudioModule::tellReleaseStarted(NXVoice* voice) noexcept
{
    // A held voice was already reported when it was set to hold, so its real release is not
    // reported a second time.
    if (!voice->isHeld() && instrument.configurator != nullptr)
        instrument.configurator->onVoiceStartRelease(voice);
}

void NXAudioModule::release(NXVoice* voice) noexcept
{
    voice->startRelease();
    tellReleaseStarted(voice);
}

void NXAudioModule::fastRelease(NXVoice* voice) noexcept
{
    if (voice->startFastRelease())
        tellReleaseStarted(voice);
}

void NXAudioModule::noteOffOrHold(const NXCtrlMsg& msg, int kind, int layer) noexcept
{
    const auto& ext = msg.ext;
    // The list is in start order, so this finds the oldest voice of the note that is not yet
    // releasing. The same note struck twice needs two note-offs.
    const auto voice = std::find_if(activeVoices.begin(), activeVoices.end(),
                                    [&](const NXVoice* v) {
                                        return v->isActive() && !v->isReleasing() &&
                                               v->matches(ext.group, ext.note, ext.transpose, kind, layer);
                                    });
    if (voice == activeVoices.end())
        return;
    if (msg.type == NXCtrlMsg::NoteOff)
        release(*voice);
    else
    {
        (*voice)->setHeld();
        if (instrument.configurator != nullptr)
            instrument.configurator->onVoiceStartRelease(*voice);
    }
}

void NXAudioModule::noteOffHelper(const NXCtrlMsg& msg, int kind, int layer) noexcept
{
    const auto& ext = msg.ext;
    // Unlike for a note-off, a voice already releasing still counts as sounding. The cut then
    // reaches the cuttable voices of the group with this kind and layer, whatever their note.
    const bool sounding = std::any_of(
        activeVoices.begin(), activeVoices.end(),
        [&](const NXVoice* v) { return v->isActive() && v->matches(ext.group, ext.note, ext.transpose, kind, layer); });
    if (!sounding)
        return;
    for (NXVoice* voice : activeVoices)
        if (voice->isActive() && voice->isOfGroup(ext.group, kind, layer) && voice->isCuttable())
            fastRelease(voice);
}

NXGroup* NXAudioModule::findGroup(int id, int layer) const noexcept
{
    const std::string& base = id > 5 ? instrument.name : commonDBName;
    const NXSamplePool::GroupReader reader(*pool);
    for (NXGroup* group : reader.groups())
        if (group->id == id && isLayerDBName(group->dbName, base, layer))
            return group;
    return nullptr;
}

int NXAudioModule::chooseLayer(int layerCount, int velocity) const noexcept
{
    // Thresholds run from the loudest layer down: layer v while the velocity is at most T[v - 1].
    const auto& thresholds = instrument.velocityThresholds;
    const int known = static_cast<int>(thresholds.size());
    // With thresholds 100 and 60 and three layers, velocity 110 gives layer 0, 80 gives 1 and 50
    // gives 2. Two layers split at the second threshold instead, so 80 stays on 0 and 50 takes 1;
    // if a single threshold is known, that one splits.
    if (layerCount == 2)
        return (known >= 2 && velocity <= thresholds[1]) || (known == 1 && velocity <= thresholds[0]) ? 1 : 0;
    int layer = 0;
    while (layer < layerCount - 1 && layer < known && velocity <= thresholds[static_cast<size_t>(layer)])
        ++layer;
    return layer;
}

NXZone* NXAudioModule::chooseZone(const NXGroup& group, const NXCtrlExt& ext) const noexcept
{
    int layer = -1;
    if (group.layered)
    {
        const auto count = group.layerCounts.find(ext.note);
        if (count == group.layerCounts.end())
            return nullptr;
        layer = chooseLayer(count->second, ext.velocity);
    }
    for (const auto& zone : group.zones)
    {
        if (!zone->coversNote(ext.note))
            continue;
        if (group.layered ? zone->velLayer == layer : (zone->velLow <= ext.velocity && ext.velocity <= zone->velHigh))
            return zone.get();
    }
    return nullptr;
}

NXSample* NXAudioModule::separateCycle(NXZone& zone) noexcept
{
    // With three or more samples each round starts one further on, so that no sample repeats
    // across the turn of a round: 0 1 2, 1 2 0, 2 0 1, ...
    constexpr auto relaxed = std::memory_order_relaxed;
    const int n = static_cast<int>(zone.samples.size());
    const int i = zone.rrIndex.load(relaxed) % n;
    const int offset = zone.rrOffset.load(relaxed) % n;
    NXSample* picked = zone.samples[static_cast<size_t>(n >= 3 ? (i + offset) % n : i)].get();
    const int next = (i + 1) % n;
    zone.rrIndex.store(next, relaxed);
    // The start moves on when a round ends. With two samples it stays put: 0 1 followed by 1 0
    // would play sample 1 twice in a row.
    if (n >= 3 && next == 0)
        zone.rrOffset.store((offset + 1) % n, relaxed);
    return picked;
}

NXSample* NXAudioModule::moduleCycle(NXZone& zone) noexcept
{
    const int n = static_cast<int>(zone.samples.size());
    const int r = roundRobinCounter.load(std::memory_order_relaxed);
    roundRobinCounter.store((r + 1) % n, std::memory_order_relaxed);
    // Zones share the counter, so it may be out of range for this one. Left at 4 by a zone of
    // five, it makes a zone of three play sample 0 and is stored as (4 + 1) % 3 = 2.
    return zone.samples[static_cast<size_t>(r >= 0 && r < n ? r : 0)].get();
}

NXSample* NXAudioModule::randomCycle(NXZone& zone) noexcept
{
    const auto n = static_cast<uint64_t>(zone.samples.size());
    int r = 0;
    // Draws again until the sample differs from the zone's last one. A zone with one sample must
    // skip the loop, which could not end there.
    if (n >= 2)
        do
            r = static_cast<int>(NXUtility::xorshf96() % n);
        while (r == zone.rrIndex.load(std::memory_order_relaxed));
    zone.rrIndex.store(r, std::memory_order_relaxed);
    return zone.samples[static_cast<size_t>(r)].get();
}

NXSample* NXAudioModule::chooseSample(NXZone& zone, int kind, const NXSample* mainSample) noexcept
{
    const int n = static_cast<int>(zone.samples.size());
    if (n == 0)
        return nullptr;
    const int mode = instrument.cycleMode;
    if (zone.group->layered)
    {
        // An extra layer plays the main voice's cycle (a layer short of it chooses by the mode); a
        // doubling companion plays two cycles on from the main voice.
        const bool extraLayer = zone.group->dbName.find("Com") != std::string::npos;
        if (extraLayer && mainSample != nullptr && mainSample->cycle >= 0 && mainSample->cycle < n)
            return zone.samples[static_cast<size_t>(mainSample->cycle)].get();
        if (mode == 0 && kind == 1)
        {
            // Of four samples, main cycle 3 leads to (3 + 2) % 4 = 1. With two, two steps on would
            // be the main sample again, so the companion takes rrIndex, which the main voice has
            // just moved to the other sample, and leaves it unchanged.
            const bool follow = mainSample != nullptr && n >= 3;
            return zone.samples[static_cast<size_t>(follow ? (mainSample->cycle + 2) % n : zone.rrIndex.load() % n)]
                .get();
        }
    }
    // Mode 1 uses the module's shared counter just for zones whose first sample is marked as
    // tuning; other zones keep their own cycle, as in mode 0.
    if (mode == 0 || (mode == 1 && !zone.samples[0]->tuning))
        return separateCycle(zone);
    return mode == 1 ? moduleCycle(zone) : randomCycle(zone);
}

NXVoice* NXAudioModule::stealVoice() noexcept
{
    if (activeVoices.empty())
        return nullptr;
    NXVoice* victim =
        *std::min_element(activeVoices.begin(), activeVoices.end(),
                          [](const NXVoice* a, const NXVoice* b) { return a->getStamp() < b->getStamp(); });
    // The victim stays listed in activeVoices. If it still sounds, noteOnHelper can park the new
    // note on it; one that is not cuttable gets no fast release, but is returned all the same.
    victim->prepareForSteal(instrument.sampleRate);
    if (!victim->isActive())
        victim->clearParked(); // already silent: it takes the note at once
    else if (victim->isCuttable())
        fastRelease(victim);
    return victim;
}

NXVoice* NXAudioModule::takeVoice() noexcept
{
    if (static_cast<int>(activeVoices.size()) < instrument.polyphony)
        for (auto& voice : voices)
            if (!voice->isActive())
                return voice.get();
    return stealVoice();
}

NXSample* NXAudioModule::noteOnHelper(NXCtrlExt& ext, int kind, int layer, NXSample* mainSample) noexcept
{
    NXGroup* group = findGroup(ext.group, layer);
    NXZone* zone = group != nullptr ? chooseZone(*group, ext) : nullptr;
    NXSample* sample = zone != nullptr ? chooseSample(*zone, kind, mainSample) : nullptr;
    // The voice comes last because taking one may steal: a note without a sample must not cost a
    // sounding voice.
    NXVoice* voice = sample != nullptr ? takeVoice() : nullptr;
    if (voice == nullptr)
        return nullptr;

    NXVoice::VoiceConfig config;
    config.note = ext.note;
    config.velocity = static_cast<float>(ext.velocity);
    config.transpose = ext.transpose;
    config.followsBend = ext.followsBend;
    config.cuttable = ext.cuttable;
    NXEnvelopeConfig envelope = group->envelope;
    if (instrument.configurator != nullptr)
        instrument.configurator->configVoicePreparation(config, sample, envelope, ext, voice, layer);

    // A parked voice was stolen while sounding and is in the list already. A silent one can be
    // listed too, finished but not yet taken out, hence the search before it is added.
    if (voice->isParked())
        voice->park(sample, config, envelope, kind, layer);
    else if (voice->prepare(sample, config, envelope, kind, layer) &&
             std::find(activeVoices.begin(), activeVoices.end(), voice) == activeVoices.end())
        activeVoices.push_back(voice); // reserved for every voice: never grows here

    if (layer == 0 && setsLastSample(sample->groupID))
        instrument.lastSample.store(sample, std::memory_order_relaxed);
    return sample;
}

void NXAudioModule::restartCycles() noexcept
{
    roundRobinCounter = 0;
    if (pool != nullptr)
        pool->restartCycles();
}
