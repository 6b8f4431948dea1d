#include "shell/Zorv3AudioProcessor.h"
#include "base/LocalAppInfo.h"
#include "base/NXLocalisedStrings.h"
#include "base/NXProperty.h"
#include "base/NXSafeXml.h"
#include "dsp/framework/NonFinite.h"
#include "engine/NXDSHelper.h"
#include "engine/NXSamplePool.h"
#include "music/NXClock.h"
#include "music/NXUtility.h"
#include "shell/NXHostParameter.h"
#include "shell/NXStateFraming.h"
#include "shell/Zorv3AudioProcessorEditor.h"
#include <algorithm>
#include <iostream>
#include <mutex>
#include <optional>
#include <utility>
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <pthread.h>
#endif

namespace
{
/** Holds off the cancellation of the host's audio thread for one block and returns the state to
    restore. JACK 2 stops a client's process thread with an asynchronous cancel, which may land on
    any instruction: unwinding out of the realtime code's noexcept functions would end the host's
    process, so a cancel that comes during a block takes effect once the block is done. */
int holdCancellation() noexcept
{
    int previous = 0;
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
#endif
    return previous;
}

/** Restores the state; a cancel held off during the block unwinds from here, so this is neither
    noexcept nor called from a destructor. */
void releaseCancellation(int previous)
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    pthread_setcancelstate(previous, nullptr);
#else
    juce::ignoreUnused(previous);
#endif
}

using QOMParamId::tabFollowsHost;
using QOMParamId::tabPlay;

juce::String appName()
{
    return LocalAppInfo::getInstance().getAppName();
}

juce::String loadingThreadName()
{
    return appName() + " Loading Thread " + juce::String(NXUtility::instanceCount + 1);
}

// The language comes before the buffer size in the start-up order; both run while members are built.
int chooseLanguageAndReadBufferSize()
{
    NXLocalisedStrings::setLanguage("English");
    return NXProperty::readIntKey("info", appName(), "BufSize");
}
} // namespace

juce::AudioProcessor::BusesProperties Zorv3AudioProcessor::stereoBuses()
{
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

bool Zorv3AudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return layouts.inputBuses.size() == 1 && layouts.outputBuses.size() == 1 &&
           layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (input.isDisabled() || input == juce::AudioChannelSet::stereo());
}

Zorv3AudioProcessor::Zorv3AudioProcessor(Purpose purpose)
    : juce::AudioProcessor(stereoBuses()), juce::Thread(loadingThreadName()), hostKind(NXHostKind::detect(wrapperType)),
      bufferSize(chooseLanguageAndReadBufferSize()), samplePool(NXSamplePool::getInstance()),
      instrument(bufferSize, samplePool, this), controller(this), parameterList(this, &instrument, &controller),
      configurator(&instrument, &parameterList), controlModule(this, &instrument, &parameterList, &controller),
      fxModule(&instrument, &parameterList),
      ampModule(&instrument, &parameterList, NXGuitarAmpModule::Build::atPreparation),
      hostReports([this](int id, float value, bool withGesture) { reportToHost(id, value, withGesture); }),
      describingOnly(purpose == Purpose::describing)
{
    instrument.configurator = &configurator;
    parameterList.ctrlModule = &controlModule;
    for (int id = 0; id < NXParameterList::numHostParameters; ++id)
        addParameter(new NXHostParameter(parameterList, *parameterList.params[static_cast<size_t>(id)], hostKind));
    std::cout << "processor const" << std::endl;

    if (!NXUtility::hasInited)
    {
        fillPowerOf2Table();
        NXUtility::hasInited = true;
    }
    NXSamplePool::purgeAtStart_ = NXProperty::readKey("info", appName(), "PurgeAtStart").toString() == "1";
    parameterList.changeSampleSet = [this](const std::string& setName, bool removeOld)
    { changeDB(setName, removeOld); };
    // Presets loaded from the editor tell the host of every value they change, in a gesture. A
    // host restoring its own state is not told: it asks for the values it restored, and reports
    // during a restore would be recorded as automation.
    parameterList.notifyHost = [this](int id, float normalisedValue)
    {
        if (!restoringHostState)
            reportToHost(id, normalisedValue, true);
    };
    parameterList.initParams();
    loadDefaults();
    parameterList.loadStartUpChordsAndPatterns();
    // A start-up riff that is there but refused says why; a fresh folder has none.
    const auto riffLoaded = parameterList.loadRiff(parameterList.riff);
    if (riffLoaded.failed() && QOMParameterList::riffFileOf(parameterList.riff).existsAsFile())
        juce::Logger::writeToLog(riffLoaded.getErrorMessage());
    // The riff page's list shows the riff in use selected, as the chord and pattern lists do.
    auto& riffs = *parameterList.riffManager;
    riffs.usePreset(juce::String(parameterList.riff.folder) + "/" + juce::String(parameterList.riff.name) + "." +
                        riffs.getExtensions()[0],
                    true);

    auto& tabPlayer = controlModule.getTabPlayer();
    if (!describingOnly && !tabPlayer.hasLoadedSong() && !tabPlayer.load(parameterList.tabPath))
        juce::Logger::writeToLog("Tab file not loaded: " + parameterList.tabPath + " (" + tabPlayer.lastLoadError() +
                                 "); the tab player stays silent until a tab is opened");
    instrument.sampleVersion = NXProperty::readIntKey("inst", appName(), "SampleVersion");

    NXDSHelper::addInstrument(&instrument);
    ++NXUtility::instanceCount;
}

Zorv3AudioProcessor::~Zorv3AudioProcessor()
{
    std::cout << "processor dest" << std::endl;
    stopMessageThreadWork();
    signalThreadShouldExit();
    waitForLoadingThread();
    NXDSHelper::removeInstrument(&instrument);
    instrument.voiceModule.stopAllVoices();
    unloadInst();
    --NXUtility::instanceCount;
}

void Zorv3AudioProcessor::stopMessageThreadWork()
{
    // The timers reach into members this destructor takes down. An LV2 host destroys an instance
    // on a thread of its own while the framework's own message thread runs them (the other formats
    // destroy on the message thread, or under this lock): under it, none is inside its callback.
    std::optional<juce::MessageManagerLock> onMessageThread;
    if (wrapperType == wrapperType_LV2)
        onMessageThread.emplace();
    hostReports.stop();
    controller.stopTimer();
}

void Zorv3AudioProcessor::loadDefaults()
{
    auto& globalPresets = parameterList.getGlobalPresetManager();
    const auto defaultPreset =
        LocalAppInfo::getInstance().getPresetsPath() + "/Default." + globalPresets.getExtensions()[0];
    // No default preset is the usual case, not a refusal worth a message.
    if (!juce::File(defaultPreset).existsAsFile() || !globalPresets.loadPreset(defaultPreset))
        changeDB(LocalAppInfo::getInstance().getDefaultDBName(), false);
}

void Zorv3AudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    // JUCE's LV2 client prepares while the host instantiates, and a host that only scans the
    // plug-in instantiates it, asks its state and destroys it: the preparation waits for the
    // host's activation, which comes before any block.
    if (wrapperType == wrapperType_LV2 && !lv2Activated)
        return;
    const bool rateChanged = sampleRate != parameterList.sampleRate;
    instrument.setSampleRate(static_cast<float>(sampleRate));
    instrument.setSamplesPerBlock(maximumBlockSize);
    keyboardState.reset();
    parameterList.sampleRate = sampleRate;
    parameterList.sampleRateReciprocal = 1.0 / sampleRate;

    // Clocks step by quarter notes per sample: a new rate must reach them even at an unchanged tempo.
    auto& timing = parameterList.timing;
    timing.secondsPerSample = parameterList.sampleRateReciprocal;
    timing.ppqPerSample = timing.beatsPerSecond * timing.secondsPerSample;

    // Effects and amp run at the host's rate: set them up on the first preparation and again
    // whenever the host changes the rate, or they would keep filtering for the old one.
    if (parameterList.firstPreparation == 0 || rateChanged)
    {
        parameterList.initParamsThatNeedSR();
        parameterList.firstPreparation = 1;
        // A host that reports the starting tempo is "no change" to updateBpm: time the delay here.
        fxModule.updateBPM(timing.tempo, timing.denominator);
    }
    ampModule.setMaximumBlockSize(maximumBlockSize);
    ampModule.prepareTables();
    allowLoading();
    announceHostValues();
    audioPrepared = true;
}

void Zorv3AudioProcessor::activateLv2()
{
    if (std::exchange(lv2Activated, true))
        return;
    prepareToPlay(getSampleRate(), getBlockSize());
}

void Zorv3AudioProcessor::announceHostValues()
{
    // LV2 hosts show the parameters' control ports; the reports on the notify port tell whoever listens
    // there every value the plug-in holds, once it listens (the host activates the plug-in before
    // it runs it) and after each restored state. Other formats ask for values, and a report there
    // would record automation.
    if (!hostKind.isLv2())
        return;
    for (auto* parameter : getParameters())
        static_cast<NXHostParameter*>(parameter)->announceValue();
}

void Zorv3AudioProcessor::updateBpm(double tempo, int denominator)
{
    auto& timing = parameterList.timing;
    if (tempo == timing.tempo && denominator == timing.denominator)
        return;
    timing.tempo = tempo;
    timing.denominator = denominator;
    timing.beatsPerSecond = tempo / 60.0;
    timing.ppqPerMs = tempo / 60.0 / 1000.0;
    timing.ppqPerSample = timing.beatsPerSecond * timing.secondsPerSample;
    fxModule.updateBPM(tempo, denominator);
    // The automatic vibrato's cycle follows the bar: the mod-wheel rate counts in the denominator.
    controlModule.autoModWheel.setRate(denominator, static_cast<int>(parameterList.getParameter(QOMParamId::modRate)));
    controller.raiseRefreshFlag(KRLocalPluginController::tempoFlag);
}

bool Zorv3AudioProcessor::readTransport(Transport& transport)
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return false;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return false;
    transport.bpm = position->getBpm().orFallback(transport.bpm);
    if (const auto signature = position->getTimeSignature())
    {
        transport.numerator = signature->numerator;
        transport.denominator = signature->denominator;
    }
    transport.ppqPosition = position->getPpqPosition().orFallback(0.0);
    transport.playing = position->getIsPlaying() || position->getIsRecording();
    return true;
}

void Zorv3AudioProcessor::rebaseClocks(double ppq)
{
    for (NXClock* clock : instrument.clocks)
        clock->setPpqStart(ppq);
}

void Zorv3AudioProcessor::followHostTransport(const Transport& transport, bool hasPosition)
{
    if (hasPosition)
        updateBpm(transport.bpm, transport.denominator);

    if (hasPosition && transport.playing)
    {
        const bool jumpedBack = parameterList.hostPosition > transport.ppqPosition;
        if (parameterList.hostPlaying && parameterList.isOn(tabFollowsHost) && jumpedBack &&
            parameterList.isOn(tabPlay))
            setParameterFromAudio(tabPlay, 0.0f);
        parameterList.hostPosition = transport.ppqPosition;
        parameterList.hostPlaying = true;
        rebaseClocks(transport.ppqPosition);
        return;
    }

    if (parameterList.hostPlaying)
    {
        parameterList.hostPlaying = false;
        parameterList.hostPosition = 0.0;
        controlModule.reset();
        instrument.reset();
    }
}

void Zorv3AudioProcessor::followTabToHost(const Transport& transport)
{
    auto& tabPlayer = controlModule.getTabPlayer();
    if (!parameterList.isOn(tabFollowsHost) || parameterList.isOn(tabPlay) || !tabPlayer.hasSong())
        return;

    const double quartersPerBar = transport.numerator * 4.0 / transport.denominator;
    const double barPosition = transport.ppqPosition / quartersPerBar;
    const int bar = barPosition >= 0.0 ? static_cast<int>(barPosition) : -1;
    const double fraction = barPosition - bar;

    bool accepted = false;
    if (fraction >= 0.995)
        accepted = tabPlayer.jumpToBeat(bar + 1, 0);
    else if (fraction <= 0.005)
        accepted = tabPlayer.jumpToBeat(bar, 0);
    else
    {
        const auto& measures = tabPlayer.getTrack().measures;
        if (bar < 0 || bar >= static_cast<int>(measures.size()))
            return;
        const auto& signature = measures[static_cast<size_t>(bar)].header.timeSignature;
        const double barQuarters = signature.numerator * 4.0 / signature.denominator.value;
        const auto& beats = measures[static_cast<size_t>(bar)].beats;
        double sum = 0.0;
        for (size_t k = 0; k + 1 < beats.size(); ++k)
        {
            const double feel = beats[k].swing == 1 ? 1.5 : (beats[k].swing == 2 ? 0.5 : 1.0);
            sum += beats[k].firstVoice().duration.ticks() * feel / 960.0 / barQuarters;
            if (std::abs(fraction - sum) <= 0.005)
            {
                accepted = tabPlayer.jumpToBeat(bar, static_cast<int>(k) + 1);
                break;
            }
        }
    }
    if (accepted && parameterList.hostPlaying)
        setParameterFromAudio(tabPlay, 1.0f);
}

void Zorv3AudioProcessor::buildEventList(const juce::MidiBuffer& midiMessages)
{
    auto& events = instrument.midiEvents;
    events.clear();
    for (const auto metadata : midiMessages)
    {
        NXMidiEvent event;
        if (event.setFromBytes(metadata.data, metadata.numBytes, metadata.samplePosition))
            events.push_back(event);
    }
}

namespace
{
/** Below -140 dBFS, under the noise of a 24-bit converter: what an amp's filters keep circulating
    once a note has died (their anti-denormal offsets never let them reach 0). */
constexpr float restingLevel = 1.0e-7f;

bool isSilent(const juce::AudioBuffer<float>& buffer, int numFrames) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* x = buffer.getReadPointer(c);
        if (std::any_of(x, x + numFrames, [](float v) { return v != 0.0f; }))
            return false;
    }
    return true;
}
} // namespace

void Zorv3AudioProcessor::runAmpAndEffects(juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int numFrames = buffer.getNumSamples();
    // An idle instance costs next to nothing: once nothing has been played and the amp and effects
    // have stayed below the resting level for longer than the longest echo (the delay's line) plus
    // a second, they rest, keeping their state as it was. They wake with the first sample that is
    // not 0, from a state below -140 dBFS, so nothing clicks.
    const bool silentLayers = isSilent(buffer, numFrames);
    const auto restingFrames =
        static_cast<juce::int64>((NXDelayCore::maxDelaySeconds + 1.0) * parameterList.sampleRate);
    if (silentLayers && quietFrames >= restingFrames)
        return;
    float* const* channels = buffer.getArrayOfWritePointers();
    configurator.configInstAmp(const_cast<float**>(channels), numChannels, numFrames, instrument.ampModule);
    configurator.configInstFX1(const_cast<float**>(channels), numChannels, numFrames, &fxModule);
    // Whatever went wrong upstream, the host never gets a NaN or an infinity.
    NonFinite::scrub(channels, numChannels, numFrames);
    const bool resting = silentLayers && buffer.getMagnitude(0, numFrames) <= restingLevel;
    quietFrames = resting ? quietFrames + numFrames : 0;
}

void Zorv3AudioProcessor::runOutputStage(juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int numFrames = buffer.getNumSamples();
    auto& layers = instrument.blockBuffers;

    configurator.configSoundMode(layers, numFrames, &fxModule, instrument.extraLayers);
    for (int k = 0; k <= instrument.extraLayers; ++k)
        configurator.configComplementInstFX1(layers[static_cast<size_t>(k)], numChannels, numFrames, &fxModule, k);

    // Every layer is a stereo pair: only the first two outputs carry sound.
    for (int c = 0; c < std::min(numChannels, 2); ++c)
    {
        float* out = buffer.getWritePointer(c);
        juce::FloatVectorOperations::copy(out, layers[0][static_cast<size_t>(c)], numFrames);
        for (size_t k = 1; k < layers.size(); ++k)
            juce::FloatVectorOperations::add(out, layers[k][static_cast<size_t>(c)], numFrames);
    }

    runAmpAndEffects(buffer);

    if (numChannels == 2)
    {
        float* left = buffer.getWritePointer(0);
        float* right = buffer.getWritePointer(1);
        for (int f = 0; f < numFrames; ++f)
        {
            configurator.configInstSamples1(left[f], right[f]);
            instrument.meters[0].process(left[f]);
            instrument.meters[1].process(right[f]);
        }
        instrument.publishMeters();
    }
    instrument.activeVoiceCount.store(static_cast<int>(instrument.voiceModule.activeVoices.size()),
                                      std::memory_order_relaxed);
}

void Zorv3AudioProcessor::deliverMidiOut(juce::MidiBuffer& midiMessages)
{
    midiMessages.clear();
    if (instrument.midiOutBuffer.isEmpty())
        return;
    // Copied, not swapped: a swap would leave the instrument the host's storage, perhaps smaller
    // than the room it reserved, and the next chord change would grow it on this thread.
    if (parameterList.midiOut)
        midiMessages.addEvents(instrument.midiOutBuffer, 0, -1, 0);
    instrument.midiOutBuffer.clear();
}

void Zorv3AudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const int cancellation = holdCancellation();
    renderBlock(buffer, midiMessages);
    releaseCancellation(cancellation);
}

void Zorv3AudioProcessor::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Known as the audio thread from its first block, silent or not: the host's automation of
    // the next block arrives on it too.
    parameterList.audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    waitForTablesInRender();
    if (isSuspended() || (isLoadingSuspended() && !waitForLoadInRender()))
    {
        // While a sample set loads nothing moves; the host hears silence and gets no MIDI back,
        // not its own input.
        buffer.clear();
        midiMessages.clear();
        return;
    }

    parameterList.adoptPostedChanges();
    Transport transport;
    const bool hasPosition = readTransport(transport);
    controlModule.getTabPlayer().adoptPublishedSong();
    followHostTransport(transport, hasPosition);
    followTabToHost(transport);

    keyboardState.mergeBlock(midiMessages, buffer.getNumSamples());
    buildEventList(midiMessages);

    {
        juce::ScopedNoDenormals noDenormals;
        float* const* channels = buffer.getArrayOfWritePointers();
        instrument.renderBlock(const_cast<float**>(channels), buffer.getNumChannels(), buffer.getNumSamples());
        runOutputStage(buffer);
    }

    deliverMidiOut(midiMessages);
    controller.processProcUpdate();
    controlModule.strummer.publishChord();
}

void Zorv3AudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (auto state = parameterList.saveState())
        NXStateFraming::frame(*state, destData);
}

void Zorv3AudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    juce::String why;
    auto state = NXStateFraming::unframe(data, static_cast<size_t>(std::max(sizeInBytes, 0)), &why);
    // A refused state changes nothing: the instance keeps its sound, and the musician learns why
    // the session's sound did not come back.
    if (state == nullptr)
        return setStateNotice(
            sizeInBytes <= 0 ? juce::String("The host's saved state for this instance is empty: nothing was "
                                            "restored, the sound in use is kept.")
                             : "The host's saved state for this instance is " + why + " (" + juce::String(sizeInBytes) +
                                   " bytes): nothing was restored, the sound in use is kept.");
    // The state names the set to load: the set being loaded goes on loading, another one stops it
    // at once (changeDB).
    restoringHostState = true;
    parameterList.loadState(*state);
    restoringHostState = false;
    setStateNotice(parameterList.reverbUserIRMessage);
    announceHostValues();
}

void Zorv3AudioProcessor::setStateNotice(const juce::String& notice)
{
    {
        const juce::ScopedLock guard(stateNoticeLock);
        stateNotice = notice;
    }
    if (notice.isNotEmpty())
        juce::Logger::writeToLog(notice);
    sendChangeMessage(); // the editor shows it
}

juce::String Zorv3AudioProcessor::getStateNotice() const
{
    const juce::ScopedLock guard(stateNoticeLock);
    return stateNotice;
}

juce::AudioProcessorEditor* Zorv3AudioProcessor::createEditor()
{
    // The editor shows the set loading, even in a host that has not prepared the instance yet.
    allowLoading();
    return new Zorv3AudioProcessorEditor(this);
}

void Zorv3AudioProcessor::setParameterFromGUI(int id, float value)
{
    if (!NXParameterList::isParameterId(id) || parameterList.takeEcho(id))
        return;
    {
        // Not while a host restores a state on its thread. The host is told outside this scope:
        // telling it may wait for a lock of the host's own.
        const auto edit = parameterList.lockForEditing();
        parameterList.setParameter(id, value);
    }

    // The host records automatable changes; a VST3 host also keeps the others in its own view.
    auto& param = *parameterList.params[static_cast<size_t>(id)];
    const bool vst3 = hostKind.isVst3();
    if (id >= NXParameterList::numHostParameters || !(param.automatable || vst3))
        return;
    reportToHost(id, param.transParamFromUi(value), param.automatable && !vst3);
}

void Zorv3AudioProcessor::setParameterFromAudio(int id, float value)
{
    if (!NXParameterList::isParameterId(id))
        return;
    // An automatable value is normalised and applies through the host road; the host hears of it
    // from the message thread, since telling it takes the framework's listener lock.
    if (id < NXParameterList::numHostParameters && parameterList.params[static_cast<size_t>(id)]->automatable)
    {
        static_cast<NXHostParameter*>(getParameters()[id])->applyValue(value);
        hostReports.queue(id, value, !hostKind.takesNoGestureFromAudio);
    }
    else
    {
        parameterList.setParameter(id, value);
        parameterList.markEcho(id);
    }
}

void Zorv3AudioProcessor::beginParameterGesture(int id)
{
    if (id >= 0 && id < NXParameterList::numHostParameters)
        getParameters()[id]->beginChangeGesture();
}

void Zorv3AudioProcessor::endParameterGesture(int id)
{
    if (id >= 0 && id < NXParameterList::numHostParameters)
        getParameters()[id]->endChangeGesture();
}

void Zorv3AudioProcessor::reportToHost(int id, float normalisedValue, bool withGesture)
{
    auto& param = *parameterList.params[static_cast<size_t>(id)];
    auto* hostParameter = getParameters()[id];
    param.notifyingHost = true;
    if (withGesture)
    {
        hostParameter->beginChangeGesture();
        param.gestureOpen = true;
    }
    hostParameter->setValueNotifyingHost(normalisedValue);
    if (withGesture && param.gestureOpen.exchange(false))
        hostParameter->endChangeGesture();
    param.notifyingHost = false;
}

bool Zorv3AudioProcessor::saveStateToFile(const juce::String& path)
{
    if (!juce::File::isAbsolutePath(path))
        return false;
    const auto result = parameterList.saveStateFile(juce::File(path));
    if (result.failed())
        juce::Logger::writeToLog(result.getErrorMessage());
    return result.wasOk();
}

bool Zorv3AudioProcessor::loadStateFromFile(const juce::String& path)
{
    auto& globalPresets = parameterList.getGlobalPresetManager();
    if (!globalPresets.loadGlobalPreset(path))
        return false;
    globalPresets.usePreset(path, true);
    announceHostValues();
    return true;
}
