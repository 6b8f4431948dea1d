#include "params/QOMParameterList.h"
#include "base/KRLocalPluginController.h"
#include "base/LocalAppInfo.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXProperty.h"
#include "base/NXSafeXml.h"
#include "dsp/amps/NXGuitarPedalModule.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "dsp/stage/AmpCabinet.h"
#include "dsp/stage/NXAmpModule.h"
#include "dsp/stage/NXGuitarAmpModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "guitar/NXLocalGroupUtility.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "music/NXConstants.h"
#include "music/NXStrummer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterTable.h"
#include "tab/NXTabPlayer.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <juce_audio_processors/juce_audio_processors.h>
#include <mutex>

namespace
{
namespace id = QOMParamId;

// Ids that the dispatcher leaves alone: the theme keeps the 1 the list gives it, the end-of-host-view
// marker means nothing, and the HM2 pedal values change only when an amp preset writes them.
bool hasCase(int id)
{
    return id != QOMParamId::theme && id != NXParameterList::numHostParameters &&
           (id < QOMParamId::firstHm2Pedal || id > QOMParamId::lastHm2Pedal);
}

bool onUnlessFalse(const juce::String& text)
{
    return !text.equalsIgnoreCase("false");
}

// Settings texts name table entries in any case.
template <size_t size>
int indexIgnoringCase(const juce::String& text, const std::array<const char*, size>& names, int fallback)
{
    for (size_t k = 0; k < size; ++k)
        if (text.equalsIgnoreCase(names[k]))
            return static_cast<int>(k);
    return fallback;
}

std::unique_ptr<NXParam> makeParam(const QOMParameterRow& row)
{
    switch (row.kind)
    {
    case NXParamKind::Float:
    {
        auto param = std::make_unique<NXParamFloat>();
        param->storedDivisor = row.storedDivisor;
        return param;
    }
    case NXParamKind::FloatLog:
        return std::make_unique<NXParamFloatLog>();
    case NXParamKind::Int:
    {
        auto param = std::make_unique<NXParamInt>();
        param->textOffset = (row.flags & QOMParameterRow::textFromOne) != 0 ? 1 : 0;
        return param;
    }
    case NXParamKind::Bool:
        break;
    }
    auto param = std::make_unique<NXParamBool>();
    param->offValue = (row.flags & QOMParameterRow::offIsMinusOne) != 0 ? -1.0f : 0.0f;
    return param;
}

juce::String appName()
{
    return LocalAppInfo::getInstance().getAppName();
}

/** The short name of the row's k-th parameter. */
juce::String shortNameOf(const QOMParameterRow& row, int k)
{
    return juce::String(row.shortName).replace("{n}", juce::String(row.firstNumber + k * row.numberStep));
}

/** The names are the table's, the same in every instance: they are mapped once per process. */
const std::map<juce::String, int>& lowerCaseNames()
{
    static const auto names = []
    {
        std::map<juce::String, int> map;
        for (const auto& row : QOMParameterTable::rows())
            for (int k = 0; k < row.count; ++k)
                if (row.firstId + k < NXParameterList::numParameters)
                    map[shortNameOf(row, k).toLowerCase()] = row.firstId + k;
        return map;
    }();
    return names;
}
} // namespace

QOMParameterList::QOMParameterList(NXPluginExtAPI* api, NXInstrument* owner, KRLocalPluginController* ctrl)
    : NXParameterList(api, owner), nameMap(lowerCaseNames()), controller(ctrl)
{
    // One reading of the file for all of them: each parse of it costs a host's scan more than the key.
    const auto info = NXProperty::readFile("info", appName());
    readPreferences([&info](const juce::String& key) { return info(key).toString(); });
    buildParameters();
    createPresetManagers();

    // Riff playback saves and restores these two as normalised values; until it first does, they
    // hold the values the parameters have now.
    savedPlayModeNormalised = params[id::playMode]->transParamFromUi(params[id::playMode]->readValue());
    savedAutoLegatoNormalised = params[id::autoLegato]->transParamFromUi(params[id::autoLegato]->readValue());

    fillSharedState();
    for (int limit : { 95, 63, 31 })
        instrument->velocityThresholds.push_back(limit);
    instrument->midiChannelMap = stringChannels.data();

    assignDefaultControllers();

    effects[id::pan] = &QOMParameterList::applyPan;
    effects[id::strumTimingHuman] = &QOMParameterList::applyStrumHumanisation;
    effects[id::strumVelocityHuman] = &QOMParameterList::applyStrumHumanisation;
    effects[id::chordMode] = &QOMParameterList::applyChordMode;
    for (int k = 0; k < 3 * id::chordSlotCount; ++k)
        effects[static_cast<size_t>(id::firstChordRoot + k)] = &QOMParameterList::applyChordSlotPart;
    effects[id::chordIndex] = &QOMParameterList::applyChordIndex;
    effects[id::strumToggle] = &QOMParameterList::applyStrumToggle;
    effects[id::bankTranspose] = &QOMParameterList::applyTranspose;
    effects[id::sequencerSync] = &QOMParameterList::applySequencerSync;
    effects[id::sequencerSwing] = &QOMParameterList::applySequencerSwing;
    effects[id::sequencerQuantize] = &QOMParameterList::applySequencerGrid;
    effects[id::sequencerTimeSig] = &QOMParameterList::applySequencerGrid;
    effects[id::patternIndex] = &QOMParameterList::applyPatternIndex;
    effects[id::tempoMode] = &QOMParameterList::applyTempoMode;
    effects[id::sequencerPlay] = &QOMParameterList::applySequencerPlay;
    effects[id::capo] = &QOMParameterList::applyCapo;
    effects[id::capoLogic] = &QOMParameterList::applyCapoLogic;
    effects[id::doublingWidth] = &QOMParameterList::applyDoublingWidth;
    effects[id::doublingToggle] = &QOMParameterList::applyDoublingToggle;
    effects[id::pitchBend] = &QOMParameterList::applyPitchBend;
    effects[id::vibrato] = &QOMParameterList::applyVibrato;
    for (int string = 0; string < 6; ++string)
        effects[static_cast<size_t>(id::firstStringTuning + string)] = &QOMParameterList::applyStringTuning;
    effects[id::holdPedal] = &QOMParameterList::applyHoldPedal;
    effects[id::modRange] = &QOMParameterList::applyModRange;
    effects[id::modRate] = &QOMParameterList::applyModRate;
    effects[id::autoMod] = &QOMParameterList::applyAutoMod;
    effects[id::cycleMode] = &QOMParameterList::applyCycleMode;
    effects[id::masterTune] = &QOMParameterList::applyMasterTune;
    effects[id::maxVoices] = &QOMParameterList::applyMaxVoices;
    effects[id::velocitySensitivity] = &QOMParameterList::applyVelocitySensitivity;
    registerAmpEffects();
    registerEffectsParameters();
    registerTabEffects();
    registerPedalEffects();
    registerRiffEffects();
    registerAmpChannelEffects();
    registerAmpHeadEffects();
}

void QOMParameterList::assignDefaultControllers()
{
    controllerMap.fill(-1);
    controllerMap[3] = id::pitchBend;  // pitch bend
    controllerMap[5] = id::vibrato;    // modulation wheel
    controllerMap[11] = id::masterVol; // volume
    controllerMap[14] = id::pan;       // pan
    controllerMap[68] = id::holdPedal; // sustain pedal
}

void QOMParameterList::readPreferences(const KeyReader& readKey)
{
    dialogsOnTop = onUnlessFalse(readKey("DlgAlwaysOnTop"));
    animationOff = readKey("AnimationEnabled").equalsIgnoreCase("false");
    keyboardSkinIndex = indexIgnoringCase(readKey("KBSkin"), KeyboardSkinNames, 2);
    riffExportHumanize = onUnlessFalse(readKey("riffDoesExportHum"));
    riffAutoScroll = onUnlessFalse(readKey("riffAutoScroll"));
    riffHasAuxDisplay = onUnlessFalse(readKey("riffHasAuxDisp"));
    riffNoteDisplayIndex = indexIgnoringCase(readKey("riffNoteDisp"), riffNoteDispTypes, 1);

    for (int s = 6; s >= 1; --s)
    {
        const auto text = readKey("midiGuitarChannel" + juce::String(s));
        const int channel = text.getIntValue();
        if (text.isNotEmpty() && !text.containsIgnoreCase("NotFound") && channel >= 1 && channel <= 16)
            stringChannels[static_cast<size_t>(6 - s)] = channel - 1;
    }

    exportByChannel = readKey("midiExportMode").equalsIgnoreCase("channel");
    exportMode = exportByChannel ? 0 : 1;
    midiGuitarModeOn = readKey("midiGuitarMode").equalsIgnoreCase("true");
    midiOut = readKey("midiOut").equalsIgnoreCase("true");
}

void QOMParameterList::buildParameters()
{
    for (const auto& row : QOMParameterTable::rows())
        for (int k = 0; k < row.count; ++k)
        {
            const int id = row.firstId + k;
            auto param = makeParam(row);
            param->id = id;
            param->shortName = shortNameOf(row, k);
            param->fullText =
                juce::String(row.fullText).replace("{n}", juce::String(row.firstNumber + k * row.numberStep));
            param->setRange(row.minValue, row.maxValue);
            param->defaultValue = row.defaultValue;
            param->automatable = (row.flags & QOMParameterRow::automatable) != 0;
            param->resettable = (row.flags & QOMParameterRow::notResettable) == 0;
            params[static_cast<size_t>(id)] = param.get();
            paramObjects.push_back(std::move(param));
        }
    params[id::theme]->storeValue(1.0f);
}

void QOMParameterList::createPresetManagers()
{
    // One reading of the settings for all of them, as for the preferences.
    const auto settings = NXProperty::readFile("info", appName());
    const auto make = [this, &settings](const char* title, const juce::String& pattern, PresetType kind)
    { return std::make_unique<NXPresetManager>(this, presetAuthor, title, pattern, kind, settings); };
    const auto& info = LocalAppInfo::getInstance();

    globalPresetManager = make("Presets", "*." + appName().toLowerCase() + "state", PresetGlobal);
    for (int k = 0; k < info.getNumSupportedDB(); ++k)
        sampleTuneManagers.push_back(make("Samples", "*." + juce::String(info.getSupportedDBName(k)), PresetTune));
    fxPresetManagers = { make("FX-Comp", "*.fxcompstate", PresetFXComp), make("FX-EQ", "*.fxeqstate", PresetFXEQ),
                         make("FX-Echo", "*.fxechostate", PresetFXEcho),
                         make("FX-Reverb", "*.fxreverbstate", PresetFXReverb) };
    riffManager = make("Riffer", "*.griff", PresetRiff);
    chordBankManager = make("Strummer - Chord", "*.chords", PresetChord);
    patternManager = make("Strummer - Pattern", "*.strumseq", PresetPattern);
    ampPresetManager = make("Amp", "*.gamp", PresetAmp);
}

NXPresetManager* QOMParameterList::getPresetManager(PresetType kind) const
{
    switch (kind)
    {
    case PresetGlobal:
        return globalPresetManager.get();
    case PresetFXComp:
        return fxPresetManagers[0].get();
    case PresetFXEQ:
        return fxPresetManagers[1].get();
    case PresetFXEcho:
        return fxPresetManagers[2].get();
    case PresetFXReverb:
        return fxPresetManagers[3].get();
    case PresetRiff:
        return riffManager.get();
    case PresetChord:
        return chordBankManager.get();
    case PresetPattern:
        return patternManager.get();
    case PresetAmp:
        return ampPresetManager.get();
    case PresetTune:
    case PresetFXChain:
        break;
    }
    return nullptr;
}

void QOMParameterList::fillSharedState()
{
    const auto& info = LocalAppInfo::getInstance();
    chordFolder = info.getChordPath();
    patternFolder = info.getPatternPath();
    riffFolder = info.getRiffPath();
    riff.folder = riffFolder.toStdString();
    chordFile.folder = chordFolder;
    for (size_t k = 0; k < patterns.size(); ++k)
    {
        patterns[k].folder = patternFolder;
        patterns[k].name = "Default" + juce::String(k + 1);
    }
    tabPath = info.getTabPath() + juce::File::getSeparatorString() + "Welcome to Ziruvi Zad Odorud.gpx";
}

void QOMParameterList::setParameter(int id, float value)
{
    // Under AAX the editor may set parameters while the processor is still starting up.
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_AAX)
    {
        std::lock_guard<NXRecursiveMutex> startUp(NXInstrument::instrumentCreateFinishCS_);
        doSetParameter(id, value);
        return;
    }
    doSetParameter(id, value);
}

void QOMParameterList::doSetParameter(int id, float value)
{
    // Values arrive from hosts, files, states and MIDI as well as from the editor: one that is not a
    // number changes nothing, and every other one is bounded by its row before anything indexes a
    // table or an array with it.
    if (!isParameterId(id) || !std::isfinite(value) || !hasCase(id))
        return;
    NXParam& param = *params[static_cast<size_t>(id)];
    // The Metal Treble's channel keeps the whole number it was given: the amp clamps it for itself
    // and the channel logic leaves the pedal alone for a channel that does not exist, where a
    // bounded value would re-apply channel 3's pedal over the player's settings.
    const float v =
        id == QOMParamId::tripleChannelIndex ? std::trunc(juce::jlimit(-1.0e6f, 1.0e6f, value)) : param.limit(value);
    const Change change { id, v, static_cast<int>(v), NXParamBool::isOn(v), param.readValue() };
    param.storeValue(v);
    // The host's view follows every change, so a host never reads (and writes back) a stale value.
    param.transParamFromUi(v);
    if (const Effect effect = effects[static_cast<size_t>(id)]; effect != nullptr && !deferToAudioThread(id))
        (this->*effect)(change);
}

float QOMParameterList::getParameter(int id) const
{
    return isParameterId(id) ? params[static_cast<size_t>(id)]->readValue() : 0.0f;
}

void QOMParameterList::initParams()
{
    for (int id = 0; id < numParameters; ++id)
        setParameter(id, params[static_cast<size_t>(id)]->defaultValue);
    pointStrummerAtChord();
    setUpSequencer();
    setUpRiffer();
    if (fxModule != nullptr)
        fxModule->reInit(true);
    if (ampModule != nullptr)
    {
        ampModule->reset();
        ampModule->setSampleRate(44100.0f);
    }
}

void QOMParameterList::initParamsThatNeedSR()
{
    // A state restored before the first preparation may have chosen another pattern, grid or chord.
    setUpSequencer();
    if (fxModule != nullptr)
        fxModule->reInit(false);
    if (ampModule != nullptr)
    {
        ampModule->reset();
        ampModule->setSampleRate(instrument->sampleRate);
    }
}

void QOMParameterList::applyCapo(const Change& change)
{
    // A new capo cuts what sounds; a restored state only sets values.
    if (firstPreparation != 0 && !loading && controller != nullptr)
    {
        NXCtrlMsg cut;
        cut.type = NXCtrlMsg::FastReleaseAll;
        controller->queueCommand(cut);
    }
    // The hand moves with the capo. A restored state has placed the hand already: it is only kept
    // clear of the new capo.
    moveHand(position + (loading ? 0 : change.whole - handCapo));
    handCapo = change.whole;
}

void QOMParameterList::applyCapoLogic(const Change& change)
{
    capoLogicDisplay = change.whole;
    // Switching the capo logic brings a high hand back to fret 10 (a restored state keeps its own).
    if (change.whole == 1 && position >= 11 && !loading)
        position = 10;
    moveHand(position);
    if (controller != nullptr)
        controller->raiseRefreshFlag(KRLocalPluginController::keyboardStateFlag);
}

void QOMParameterList::queueSampleGroup(int group)
{
    if (controller == nullptr)
        return;
    NXCtrlMsg sound;
    sound.type = NXCtrlMsg::NoteOn;
    sound.ext.group = group;
    // Effect sounds are kept at note 0, as the effect keys play them: without a note none is found.
    sound.ext.note = 0;
    sound.ext.velocity = 80;
    sound.processed = true;
    controller->queueCommand(sound);
}

void QOMParameterList::queueCommand(NXCtrlMsg::Type type)
{
    if (controller == nullptr)
        return;
    NXCtrlMsg command;
    command.type = type;
    controller->queueCommand(command);
}

void QOMParameterList::releaseSoundingVoices()
{
    if (controller == nullptr)
        return;
    // Only the voices: the control module keeps its notes, as a release of one voice would.
    NXCtrlMsg release;
    release.type = NXCtrlMsg::ReleaseAll;
    release.processed = true;
    controller->queueCommand(release);
}

namespace
{
/** Whether a control moving from previous to value passes the threshold, either way. */
bool crosses(float previous, float value, float threshold) noexcept
{
    return (value > threshold && previous <= threshold) || (value < threshold && previous >= threshold);
}

/** The bender's and the vibrato wheel's effect sounds as they pass three quarters of their travel:
    group 89 coming back from beyond it, 90 otherwise. */
int wheelSoundGroup(float previous) noexcept
{
    return previous > 0.75f ? 89 : 90;
}
} // namespace

void QOMParameterList::applyDoublingWidth(const Change& change)
{
    // A new width re-times the doubled voices, so what sounds is let go. A host sends every value
    // again when it loads or syncs a plug-in, a hair off after its round trip through the host's
    // scale: a width that keeps the delay's length must not cut the notes.
    const int framesBefore = fxModule != nullptr ? fxModule->doublingFrames.load() : 0;
    if (fxModule != nullptr)
        fxModule->setDoublingDelay(change.value);
    const bool retimed = fxModule != nullptr ? fxModule->doublingFrames != framesBefore
                                             : std::abs(change.value - change.previous) > 0.001f;
    // Before the first preparation nothing sounds, and a release queued then would cut the first
    // note the host plays.
    if (retimed && firstPreparation != 0)
        releaseSoundingVoices();
}

void QOMParameterList::applyDoublingToggle(const Change& change)
{
    const bool was = NXParamBool::isOn(change.previous);
    if (firstPreparation != 0)
    {
        if (was && !change.on)
            releaseSoundingVoices();
        // Doubling plays two voices a note: in silence the pool opens up to its maximum.
        if (change.on && !was && !instrument->voicesSoundedLastBlock() && pluginApi != nullptr)
            pluginApi->setParameterFromAudio(id::maxVoices, static_cast<float>(NXAudioModule::maxVoices));
    }
    instrument->doubling = change.on;
}

void QOMParameterList::applyPitchBend(const Change& change)
{
    if (actsOnSound() &&
        (crosses(change.previous, change.value, 0.75f) || crosses(change.previous, change.value, -0.75f)))
        queueSampleGroup(wheelSoundGroup(change.previous));
    // The bend range is read here only: a new range takes effect when the bender next moves.
    instrument->bendFactor =
        pitchRatio(change.value * static_cast<float>(static_cast<int>(getParameter(id::bendRange))));
}

void QOMParameterList::applyVibrato(const Change& change)
{
    if (actsOnSound())
    {
        instrument->modWheelFactor = pitchRatio(change.value * getParameter(id::modRange));
        if (crosses(change.previous, change.value, 0.75f))
            queueSampleGroup(wheelSoundGroup(change.previous));
        if (isOn(id::autoMod) && ctrlModule != nullptr)
        {
            const bool running = ctrlModule->autoModWheelRunning();
            if (change.value < 0.001f && running)
                queueCommand(NXCtrlMsg::StopAutoModWheel);
            else if (change.value > 0.001f && !running)
                queueCommand(NXCtrlMsg::StartAutoModWheel);
        }
    }
    if (ctrlModule != nullptr)
        ctrlModule->autoModWheel.amount = change.value;
}

void QOMParameterList::applyStringTuning(const Change& change)
{
    if (ctrlModule != nullptr)
        ctrlModule->tuneString(change.id - id::firstStringTuning, change.whole);
    // The riff page names each string and note by its open note.
    if (controller != nullptr)
        controller->raiseRefreshFlag(KRLocalPluginController::riffRepaintFlag);
}

void QOMParameterList::applyHoldPedal(const Change& change)
{
    const bool was = NXParamBool::isOn(change.previous);
    if (actsOnSound() && was && !change.on && isOn(id::pedalNoise))
        queueSampleGroup(43);
    // The sounding voices take the pedal too: held ones ring on, or go with the pedal's release.
    instrument->requestHoldPedalRefresh();
}

void QOMParameterList::applyModRange(const Change& change)
{
    if (ctrlModule != nullptr)
        ctrlModule->autoModWheel.depth = change.value;
}

void QOMParameterList::applyModRate(const Change& change)
{
    if (ctrlModule != nullptr)
        ctrlModule->autoModWheel.setRate(timing.denominator, change.whole);
}

void QOMParameterList::applyAutoMod(const Change& change)
{
    if (!change.on && ctrlModule != nullptr && ctrlModule->autoModWheelRunning())
        queueCommand(NXCtrlMsg::StopAutoModWheel);
}

void QOMParameterList::applyCycleMode(const Change& change)
{
    instrument->cycleMode = change.whole;
    if (!actsOnSound())
        return;
    // The pool serves every instance in the process: their zones start their cycles again too.
    instrument->voiceModule.roundRobinCounter = 0;
    NXSamplePool::getInstance()->restartCycles();
}

void QOMParameterList::applyMasterTune(const Change& change)
{
    instrument->masterTune = change.whole;
}

void QOMParameterList::applyMaxVoices(const Change& change)
{
    // The voice module holds the most voices there can be, so a new maximum only limits how many
    // sound and never rebuilds anything on the thread that sets it; every sounding note stops.
    instrument->polyphony = std::clamp(change.whole, 2, NXAudioModule::maxVoices);
    instrument->requestStopAllVoices();
}

void QOMParameterList::applyVelocitySensitivity(const Change& change)
{
    // At full sensitivity the gain follows the velocity; less sensitivity lifts the soft end.
    const float s = change.value / 100.0f;
    instrument->velocityGain[0] = 0.0f;
    for (int k = 1; k < 128; ++k)
        instrument->velocityGain[k] = (1.0f - s) + s * (static_cast<float>(k) / 127.0f);
}

void QOMParameterList::moveHand(int fret)
{
    if (ctrlModule != nullptr)
        ctrlModule->setPosition(fret);
}

void QOMParameterList::applyPan(const Change& change)
{
    // Panning to one side turns the other side down; the near side stays at full level.
    const float pan = change.value / 100.0f;
    leftPanGain.storeValue(pan > 0.0f ? 1.0f - pan : 1.0f);
    rightPanGain.storeValue(pan > 0.0f ? 1.0f : 1.0f + pan);
}

void QOMParameterList::applyStrumHumanisation(const Change& change)
{
    if (strummer == nullptr)
        return;
    (change.id == id::strumTimingHuman ? strummer->timingRandom : strummer->velocityRandom) = change.whole;
}

namespace
{
/** The slot the strummer follows: the selected bank slot, or in detect mode the detected chord's. */
size_t followedSlot(const QOMParameterList& list)
{
    if (list.isOn(id::chordMode))
        return id::detectedChordSlot;
    return static_cast<size_t>(
        std::clamp(static_cast<int>(list.getParameter(id::chordIndex)), 0, id::detectedChordSlot - 1));
}
} // namespace

void QOMParameterList::pointStrummerAtChord()
{
    if (strummer != nullptr)
        strummer->chord = &playedChords[followedSlot(*this)];
}

NXChordV1 QOMParameterList::followedChord() const
{
    return chords[followedSlot(*this)];
}

void QOMParameterList::followChordSelection() noexcept
{
    if (!mayTouchClocks())
    {
        chordSelectionMoved.store(true, std::memory_order_release);
        return;
    }
    pointStrummerAtChord();
    // An export reading the chord notes holds them: the next block fills them instead.
    if (!fillSequencerChordNotes())
        chordSelectionMoved.store(true, std::memory_order_release);
}

void QOMParameterList::publishChord(int slot)
{
    const auto k = static_cast<size_t>(slot);
    if (mayTouchClocks())
    {
        playedChords[k] = chords[k];
        chordMailboxes[k].clear();
    }
    else
        chordMailboxes[k].post(chords[k]);
}

void QOMParameterList::adoptPostedChanges() noexcept
{
    for (size_t k = 0; k < chordMailboxes.size(); ++k)
        chordMailboxes[k].take(playedChords[k]);
    if (chordSelectionMoved.load(std::memory_order_relaxed) &&
        chordSelectionMoved.exchange(false, std::memory_order_acquire))
        followChordSelection();
    if (anySettingMoved.load(std::memory_order_relaxed) && anySettingMoved.exchange(false, std::memory_order_acquire))
        applyMovedSettings();
}

bool QOMParameterList::deferToAudioThread(int id) noexcept
{
    // A restore pauses the audio and applies everything itself; only single changes wait.
    if (loading || mayTouchClocks())
        return false;
    const auto* const entry = std::find(audioThreadSettings.begin(), audioThreadSettings.end(), id);
    if (entry == audioThreadSettings.end())
        return false;
    settingMoved[static_cast<size_t>(entry - audioThreadSettings.begin())].store(true, std::memory_order_relaxed);
    anySettingMoved.store(true, std::memory_order_release);
    return true;
}

void QOMParameterList::applyMovedSettings() noexcept
{
    for (size_t k = 0; k < audioThreadSettings.size(); ++k)
        if (settingMoved[k].exchange(false, std::memory_order_relaxed))
        {
            const int id = audioThreadSettings[k];
            const float v = getParameter(id);
            (this->*effects[static_cast<size_t>(id)])({ id, v, static_cast<int>(v), NXParamBool::isOn(v), v });
        }
}

// The strummer follows the mode and the slot at once, even before the first preparation: a host
// may restore a state before it prepares, and the strummer must not keep playing the other chord.
void QOMParameterList::applyChordMode(const Change&)
{
    followChordSelection();
}

void QOMParameterList::applyChordIndex(const Change& change)
{
    if (isOn(id::chordMode))
        return;
    followChordSelection();
    const int page = change.whole / 12;
    if (firstPreparation != 0 && page != static_cast<int>(getParameter(id::chordPage)))
        pluginApi->setParameterFromAudio(id::chordPage, static_cast<float>(page));
}

void QOMParameterList::applyChordSlotPart(const Change& change)
{
    // While a state loads the parts are only stored: the chord-bank loader sets each slot itself.
    if (firstPreparation != 0 && !loading)
        setChord((change.id - id::firstChordRoot) % id::chordSlotCount);
}

void QOMParameterList::setChord(int slot)
{
    if (slot < 0 || slot > id::detectedChordSlot)
        return;
    auto& chord = chords[static_cast<size_t>(slot)];
    chord.root = nameAt(NOTE_NAMES, static_cast<int>(getParameter(id::firstChordRoot + slot)));
    chord.type = nameAt(CHORD_TYPE_NAMES, static_cast<int>(getParameter(id::firstChordType + slot)));
    chord.voicing = static_cast<int>(getParameter(id::firstChordPosition + slot));
    if (chord.voicing != NXChordV1::userVoicing && !chord.isUser())
        chord.updatePresetIndexAndFrets();
    publishChord(slot);
    if (firstPreparation != 0 && !loading)
        chordBankSaved = false;
}

namespace
{
/** General notation with six significant digits: 0.5, 440, 1e-05. */
juce::String generalNotation(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

/** The name table of a parameter that the state writes as a name; null for a number. */
const juce::StringArray* nameTable(int id, const juce::StringArray& soundModes)
{
    switch (id)
    {
    case id::ampTypeIndex:
        return &NXAmpModule::ampTypeStrings_;
    case id::cabinetMic1Index:
    case id::cabinetMic2Index:
        return &AmpCabinet::micTypeStrings_;
    case id::cabinetTypeIndex:
        return &AmpCabinet::cabTypeStrings_;
    case id::preDrive57Type:
    case id::preDrive65Type:
    case id::preDriveRock800Type:
    case id::triplePreODType:
        return &QOMParameterList::pedalTypeNames();
    case id::soundMode:
        return &soundModes;
    default:
        return nullptr;
    }
}
} // namespace

const juce::StringArray& QOMParameterList::pedalTypeNames()
{
    return NXGuitarPedalModule::pedalTypeStrings_;
}

juce::String QOMParameterList::convertParameterToString(int id, float value) const
{
    const auto* names = nameTable(id, soundModeNames);
    if (names == nullptr)
        return generalNotation(value);
    if (names->isEmpty())
        return {};
    // Truncated toward zero, then kept inside the table.
    const float last = static_cast<float>(names->size() - 1);
    return (*names)[static_cast<int>(std::isfinite(value) ? juce::jlimit(0.0f, last, value) : 0.0f)];
}

float QOMParameterList::convertStringToParameter(const juce::XmlElement& element, int id) const
{
    const auto text = element.getStringAttribute("Value");
    if (id == id::soundMode)
    {
        if (text.containsAnyOf("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            return static_cast<float>(juce::jmax(0, soundModeNames.indexOf(text)));
        const int n = text.getIntValue();
        return n >= 0 && n < soundModeNames.size() ? static_cast<float>(n) : 0.0f;
    }
    if (const auto* names = nameTable(id, soundModeNames))
        return static_cast<float>(juce::jmax(0, names->indexOf(text, true)));
    return static_cast<float>(text.getDoubleValue());
}

void QOMParameterList::setParameterAndNotifyHostAndUI(int id, float value)
{
    if (!isParameterId(id))
        return;
    setParameter(id, value);
    if (id < numHostParameters && notifyHost)
        notifyHost(id, params[static_cast<size_t>(id)]->transParamFromUi(getParameter(id)));
    markEcho(id);
}

std::unique_ptr<juce::XmlElement> QOMParameterList::saveState() const
{
    auto state = std::make_unique<juce::XmlElement>("QEF_STATE");
    state->setAttribute("Name", globalPresetManager->getCurrentInfo().name);
    state->setAttribute("Ver", "3.2.0");
    const auto articulationName = NXLocalGroupUtility::articulationNames_[static_cast<size_t>(
        juce::jlimit(0, 7, articulation - NXLocalGroupUtility::firstArticulation))];
    state->createNewChildElement("Articulation")
        ->setAttribute("Value", juce::String(articulationName.data(), articulationName.size()));
    state->createNewChildElement("Position")->setAttribute("Value", position);
    writeStrumStateRows(*state);
    writeRiffStateRows(*state);
    writeTabStateRow(*state);
    writeLearnRows(*state);
    // A host asks for the state twice when it scans the plug-in: the row's names are looked up in
    // JUCE's pool of names once, not four times for every parameter of every call.
    static const juce::Identifier parameterTag("Parameter"), nameKey("Name"), valueKey("Value"), indexKey("Index");
    for (int id = 0; id < numParameters; ++id)
    {
        auto* parameter = new juce::XmlElement(parameterTag);
        state->addChildElement(parameter);
        parameter->setAttribute(nameKey, params[static_cast<size_t>(id)]->shortName);
        parameter->setAttribute(valueKey, convertParameterToString(id, getParameter(id)));
        parameter->setAttribute(indexKey, id);
    }
    state->createNewChildElement("DBName")->setAttribute("Value", juce::String(instrument->name));
    state->createNewChildElement("Tune-Path")->setAttribute("Value", tuneFilePath);
    // As a reverb preset keeps it: a session reopened with the user type plays the same response.
    state->createNewChildElement("third_IR")->setAttribute("path", reverbUserIRPath);
    state->createNewChildElement("PresetDirectory")->setAttribute("PresetDir", globalPresetManager->rootNode.path);
    return state;
}

namespace
{
/** Hosts restore and the editor loads presets from their own threads while audio runs, and a state
    rewrites riffs, patterns, chords and tunings the audio thread reads: the processor's suspension
    (set under the callback lock, so no block is inside) has the blocks of the load render silence.
    The audio thread itself, or a load before the first block, needs none. */
class AudioPause
{
public:
    AudioPause(NXPluginExtAPI* api, bool onAudioSide) : processor(onAudioSide ? nullptr : api)
    {
        if (processor == nullptr)
            return;
        wasSuspended = processor->isAudioIOSuspended();
        processor->suspendAudioIO(true);
    }
    ~AudioPause()
    {
        if (processor != nullptr)
            processor->suspendAudioIO(wasSuspended);
    }
    AudioPause(const AudioPause&) = delete;
    AudioPause& operator=(const AudioPause&) = delete;

private:
    NXPluginExtAPI* processor;
    bool wasSuspended = false;
};
} // namespace

void QOMParameterList::loadState(const juce::XmlElement& state)
{
    // The audio thread (a preset command of the controller) never waits: nothing else it runs
    // with holds the lock, and the editor's changes meet it through the controller's queue.
    std::unique_lock edit(editLock, std::defer_lock);
    if (audioThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
        edit.lock();
    const AudioPause pause(pluginApi, mayTouchClocks());
    loading = true;
    NXEQBatch eqBatch(fxModule != nullptr ? &fxModule->eq : nullptr);
    // A state replaces the riff the riffer plays: it stops first. Its clock is the audio thread's,
    // which stops it at the end of its block, whatever the loading flag says by then.
    if (isRunning(riffer))
    {
        if (mayTouchClocks())
            stopRiffer();
        else if (controller != nullptr)
        {
            NXCtrlMsg stop;
            stop.type = KRLocalPluginController::riffStopCommand;
            controller->queueCommand(stop);
        }
    }
    // The named preset becomes current with its place in the list and its own fields, so that the
    // bars step on from it and a save offers its author, distortion and type.
    globalPresetManager->useNamedPreset(state.getStringAttribute("Name"));
    controllerMap.fill(-1);
    bool learnRows = false;
    std::optional<bool> userResponseRefused; // none: the state names no response (an older state)
    reverbUserIRMessage = {};                // what this state's reverb could not restore, if anything
    juce::String setName, tunePath;
    for (auto* child : state.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase("Articulation"))
            loadArticulation(child->getStringAttribute("Value"));
        else if (tag.equalsIgnoreCase("Position"))
            loadPosition(NXSafeXml::readInt(*child, "Value", 0));
        else if (readLearnRow(*child))
            learnRows = true;
        else if (readStrumStateRow(*child) || readRiffStateRow(*child))
            continue;
        else if (readTabStateRow(*child))
            continue;
        else if (tag.equalsIgnoreCase("Parameter"))
        {
            const auto found = nameMap.find(child->getStringAttribute("Name").toLowerCase());
            if (found != nameMap.end())
                setParameterAndNotifyHostAndUI(found->second, convertStringToParameter(*child, found->second));
        }
        else if (tag.equalsIgnoreCase("DBName"))
            setName = child->getStringAttribute("Value");
        else if (tag.equalsIgnoreCase("Tune-Path"))
            tunePath = child->getStringAttribute("Value");
        else if (tag.equalsIgnoreCase("third_IR"))
            userResponseRefused = !takeUserImpulseResponse(child->getStringAttribute("path"));
    }
    keepReverbAudible(userResponseRefused.value_or(reverbUserIRPath.isEmpty()));
    // States of earlier builds hold no learn rows: they keep the bender, wheel, volume, pan and
    // sustain pedal on their controllers rather than losing them.
    if (!learnRows)
        assignDefaultControllers();
    updateAmpChannelStatus();
    eqBatch.end();
    if (NXSafeXml::isRegularFile(juce::File(tunePath)))
        tuneFilePath = tunePath;
    // A state that names no set (an old or hand-made file) keeps the set in use: asking for a set
    // without a name would only fail to load and leave the instrument silent.
    if (setName.isNotEmpty() && changeSampleSet)
        changeSampleSet(setName.toStdString(), firstPreparation != 0);
    if (controller != nullptr)
        for (int flag : { KRLocalPluginController::sampleSetFlag, KRLocalPluginController::eqViewFlag,
                          KRLocalPluginController::fxViewFlag, KRLocalPluginController::ampViewFlag })
            controller->raiseRefreshFlag(flag);

    // A global preset names its author; the riff page offers it for the next riff saved.
    const auto author = state.getStringAttribute("Author", presetAuthor);
    riffManager->setCurrentAuthor(author.isNotEmpty() ? author : presetAuthor);
    for (auto* manager :
         { fxPresetManagers[0].get(), fxPresetManagers[1].get(), fxPresetManagers[2].get(), fxPresetManagers[3].get(),
           ampPresetManager.get(), patternManager.get(), chordBankManager.get() })
        manager->setCurrentAuthor(manager->getDefaultAuthor());
    loading = false;
}

void QOMParameterList::loadPosition(int fret)
{
    // The capo wins over the highest position the capo logic allows.
    const int capo = static_cast<int>(getParameter(id::capo));
    const int highest = isOn(id::capoLogic) ? 18 : 10;
    const int kept = capo > fret ? capo : std::min(fret, highest);
    position = kept;
    moveHand(kept);
    if (controller != nullptr)
        controller->raiseRefreshFlag(KRLocalPluginController::fretboardFlag);
}

void QOMParameterList::writeLearnRows(juce::XmlElement& state) const
{
    for (int slot = 0; slot < numControllerSlots; ++slot)
        if (const int assigned = controllerMap[static_cast<size_t>(slot)]; isParameterId(assigned))
        {
            auto* row = state.createNewChildElement("Control");
            row->setAttribute("ID", slot + 1);
            row->setAttribute("Parameter", params[static_cast<size_t>(assigned)]->shortName);
        }
}

bool QOMParameterList::readLearnRow(const juce::XmlElement& row)
{
    if (!row.getTagName().equalsIgnoreCase("Control"))
        return false;
    const int slot = NXSafeXml::readInt(row, "ID", 0);
    const auto name = row.getStringAttribute("Parameter");
    if (slot < 1 || slot > numControllerSlots)
        return true;
    // Only the host's automatable parameters can be learnt, by their exact names.
    for (int id = 0; id < numHostParameters; ++id)
        if (params[static_cast<size_t>(id)]->automatable && params[static_cast<size_t>(id)]->shortName == name)
        {
            controllerMap[static_cast<size_t>(slot - 1)] = id;
            break;
        }
    return true;
}

void QOMParameterList::loadArticulation(const juce::String& name)
{
    // Names are matched exactly: a name this build does not know keeps the articulation in force.
    const int code = NXLocalGroupUtility::articulationCode(name.toStdString());
    if (code != -1 && ctrlModule != nullptr)
        ctrlModule->setArticulation(code);
}
